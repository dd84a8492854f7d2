#include "cli/PackedCompositeReducer.h"

#include "cli/CompositeLight.h"
#include "cli/LaneFold.h"
#include "cli/TwoLightMeans.h"
#include "platform/base/ParallelRows.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <thread>

namespace {

// A count kept per dot: of the dots where ink nInk is, alone or joined with ink nOther (the
// inks 0 to 2 are the primaries', 3 black's).
struct CountKind {
    enum Join { kAlone, kBoth, kEither };
    int nInk;
    int nOther;
    Join eJoin;
};
constexpr int kBlack = 3;
// Every light told apart: each primary's ink, black, and each primary's ink with black.
constexpr CountKind kEveryCount[] = {{0, 0, CountKind::kAlone},     {1, 0, CountKind::kAlone},
                                     {2, 0, CountKind::kAlone},     {kBlack, 0, CountKind::kAlone},
                                     {0, kBlack, CountKind::kBoth}, {1, kBlack, CountKind::kBoth},
                                     {2, kBlack, CountKind::kBoth}};
constexpr int kWithBlack = 4; // + the primary: the count of its ink with black
// A primary's ink, black and both giving the same light: the dots with either, per primary.
constexpr CountKind kInkOrBlack[] = {{0, kBlack, CountKind::kEither},
                                     {1, kBlack, CountKind::kEither},
                                     {2, kBlack, CountKind::kEither}};

constexpr const CountKind* CountKinds(bool bInkOrBlack) {
    return bInkOrBlack ? kInkOrBlack : kEveryCount;
}
// Bits a dot in the counters of the full rows, and the rows they count before they are folded.
constexpr int kSlices = 4;
constexpr std::uint32_t kMaxFullRows = (1u << kSlices) - 1;

// The bit of dot i (0 to 63) of a word of 64 dots loaded from eight stored bytes in memory order.
unsigned DotShift(unsigned i) {
    return std::endian::native == std::endian::little ? 8 * (i / 8) + 7 - i % 8 : 63 - i;
}

// The mask of dots [nBegin, nEnd) of one word.
std::uint64_t DotMask(unsigned nBegin, unsigned nEnd) {
    std::uint64_t nMask = 0;
    for (unsigned i = nBegin; i < nEnd; ++i)
        nMask |= std::uint64_t{1} << DotShift(i);
    return nMask;
}

// Word w of a stored row of nRowBytes bytes; the bytes past the row count as no ink.
inline std::uint64_t WordOf(const std::uint8_t* pRow, std::size_t w, std::size_t nRowBytes) {
    std::uint64_t nWord = 0;
    const std::size_t nByte = 8 * w;
    if (nByte + 8 <= nRowBytes)
        std::memcpy(&nWord, pRow + nByte, 8);
    else if (nByte < nRowBytes)
        std::memcpy(&nWord, pRow + nByte, nRowBytes - nByte);
    return nWord;
}

// Adds one bit a dot to a count of kSlices bits a dot, 64 dots at once.
inline void AddBits(std::uint64_t (&slices)[kSlices], std::uint64_t nBits) {
    for (int b = 0; b < kSlices; ++b) {
        const std::uint64_t nCarry = slices[b] & nBits;
        slices[b] ^= nBits;
        nBits = nCarry;
    }
}

// The word w of one count's bits in a row: of ink pInk's row, alone or joined with pOther's.
inline std::uint64_t KindWord(const CountKind& kind, const std::uint8_t* pInk,
                              const std::uint8_t* pOther, std::size_t w, std::size_t nRowBytes) {
    std::uint64_t nBits = WordOf(pInk, w, nRowBytes);
    if (kind.eJoin == CountKind::kAlone) return nBits;
    const std::uint64_t nOther = WordOf(pOther, w, nRowBytes);
    return kind.eJoin == CountKind::kBoth ? nBits & nOther : nBits | nOther;
}

// A word of 64 dots, or a vector of such words, loaded from stored bytes and stored back.
template <typename W> inline void Load(W& w, const void* p) {
    std::memcpy(&w, p, sizeof w);
}
template <typename W> inline void Store(void* p, const W& w) {
    std::memcpy(p, &w, sizeof w);
}

// The bits of count q in one row at byte nByte, given its black bits: inks[n] is ink n's row.
template <bool bInkOrBlack, typename W>
inline void CountBits(W& bits, const std::uint8_t* const (&inks)[4], int q, std::size_t nByte,
                      const W& black) {
    const CountKind& kind = CountKinds(bInkOrBlack)[q];
    if (kind.nInk == kBlack) {
        bits = black;
        return;
    }
    Load(bits, inks[kind.nInk] + nByte);
    if (kind.eJoin == CountKind::kEither) bits |= black;
    if (kind.eJoin == CountKind::kBoth) bits &= black;
}

// Adds the bits of every count in one row, or two (nRows 2: second holds the next row's inks), at
// word j to the counters (per count kSlices slices of nWords words), a word or a vector of words
// at once. Each ink's row is loaded once for all the counts it takes part in.
template <bool bInkOrBlack, int nRows, typename W>
inline void AddCountWords(const std::uint8_t* const (&first)[4],
                          const std::uint8_t* const (&second)[4], std::size_t j,
                          std::uint64_t* pSlices, std::size_t nWords) {
    static_assert(kSlices == 4, "the counters are written out four bits deep");
    constexpr int nCounts = bInkOrBlack ? std::size(kInkOrBlack) : std::size(kEveryCount);
    const std::size_t nByte = 8 * j;
    W black0, black1{};
    Load(black0, first[kBlack] + nByte);
    if constexpr (nRows == 2) Load(black1, second[kBlack] + nByte);
        // Unrolled, so that each count's inks are known where it is compiled.
#pragma GCC unroll 8
    for (int q = 0; q < nCounts; ++q) {
        // The bits added at weight 1 and, from two rows both set, at weight 2 (never both).
        W ones, twos{};
        CountBits<bInkOrBlack>(ones, first, q, nByte, black0);
        if constexpr (nRows == 2) {
            W next;
            CountBits<bInkOrBlack>(next, second, q, nByte, black1);
            twos = ones & next;
            ones ^= next;
        }
        // A ripple of carries through the four bits of each dot's count.
        std::uint64_t* p = pSlices + q * kSlices * nWords + j;
        W s0, s1, s2, s3;
        Load(s0, p);
        Load(s1, p + nWords);
        Load(s2, p + 2 * nWords);
        Load(s3, p + 3 * nWords);
        const W c0 = (s0 & ones) | twos;
        s0 ^= ones;
        const W c1 = s1 & c0;
        s1 ^= c0;
        const W c2 = s2 & c1;
        s2 ^= c1;
        s3 ^= c2;
        Store(p, s0);
        Store(p + nWords, s1);
        Store(p + 2 * nWords, s2);
        Store(p + 3 * nWords, s3);
    }
}

// AddCountWords for words 0 to nWhole - 1, four at a time in a vector and the rest one by one.
// Compiled twice, for the baseline processor and for one with 256-bit vectors, and picked when
// the program loads.
template <bool bInkOrBlack, int nRows>
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void AddRowCounts(const std::uint8_t* const (&first)[4], const std::uint8_t* const (&second)[4],
                  std::size_t nWhole, std::uint64_t* pSlices, std::size_t nWords) {
    using Words4 = std::uint64_t __attribute__((vector_size(32)));
    // Copies the stores to the counters cannot reach, so the rows stay in registers.
    const std::uint8_t* const inks[4] = {first[0], first[1], first[2], first[3]};
    const std::uint8_t* const nextInks[4] = {second[0], second[1], second[2], second[3]};
    std::size_t j = 0;
    for (; j + 4 <= nWhole; j += 4)
        AddCountWords<bInkOrBlack, nRows, Words4>(inks, nextInks, j, pSlices, nWords);
    for (; j < nWhole; ++j)
        AddCountWords<bInkOrBlack, nRows, std::uint64_t>(inks, nextInks, j, pSlices, nWords);
}

} // namespace

struct PackedCompositeReducer::Stripe {
    std::uint32_t nPixelBegin = 0, nPixelEnd = 0; // the output pixels it makes
    std::uint32_t nWordBegin = 0, nWordEnd = 0;   // the 64-dot words reaching into them
    std::uint32_t nFullRows = 0;                  // rows in `counts` since they were last folded
    bool bEdge = false;                           // `edge` holds a row not yet folded
    std::uint32_t nEdgeWeight = 0;                // its share of the output row
    std::vector<FoldMark> marks;                  // one per pixel and the end
    std::vector<FoldColumn> columns;
    std::vector<std::uint64_t> counts; // per count and slice, the words of the full rows
    std::vector<std::uint64_t> lanes;  // the same per word and slice, the counts side by side
    std::vector<std::uint64_t> edge;   // per word, the counts of one row on an output row's edge
    std::vector<std::uint64_t> part;   // per pixel, each count's weighted dots in the output row
    std::vector<std::uint64_t> next;   // and in the next output row

    std::uint64_t nMostDots = 0; // the most dots one of its pixels reaches

    FoldRow Row(std::uint32_t nOutWidth) const {
        return {marks.data(), columns.data(), Pixels(), nOutWidth, nMostDots};
    }

    std::size_t Words() const { return nWordEnd - nWordBegin; }
    std::size_t Pixels() const { return nPixelEnd - nPixelBegin; }
};

PackedCompositeReducer::PackedCompositeReducer(std::uint32_t nInWidth, std::uint32_t nInHeight,
                                               std::uint32_t nOutWidth, std::uint32_t nOutHeight,
                                               const CompositeLight& light)
    : PackedCompositeReducer(nInWidth, nInHeight, nOutWidth, nOutHeight,
                             {light.OneBitLight(false, false), light.OneBitLight(true, false),
                              light.OneBitLight(false, true), light.OneBitLight(true, true)}) {}

PackedCompositeReducer::PackedCompositeReducer(std::uint32_t nInWidth, std::uint32_t nInHeight,
                                               std::uint32_t nOutWidth, std::uint32_t nOutHeight,
                                               const std::array<std::uint8_t, 4>& lights)
    : m_grid(nInWidth, nInHeight, nOutWidth, nOutHeight) {
    for (int n = 0; n < 4; ++n)
        m_light[n] = lights[n];
    // Where a primary's ink, black and both darken alike, one count a primary tells its light.
    m_bInkOrBlack = lights[1] == lights[2] && lights[1] == lights[3];
    m_nCounts = m_bInkOrBlack ? std::size(kInkOrBlack) : std::size(kEveryCount);
    const std::vector<AreaGrid::PixelSpan>& spans = m_grid.Columns();
    const std::vector<AreaGrid::ColumnRun> runs = m_grid.ColumnRuns();
    m_stripes.resize(runs.size());
    for (std::size_t n = 0; n < runs.size(); ++n) {
        Stripe& s = m_stripes[n];
        s.nPixelBegin = runs[n].nPixelBegin;
        s.nPixelEnd = runs[n].nPixelEnd;
        s.nWordBegin = runs[n].nDotBegin / 64;
        s.nWordEnd = (runs[n].nDotEnd - 1) / 64 + 1;
        const auto markAt = [&](std::uint32_t nDot, std::uint32_t nBitDot) {
            FoldMark mark;
            mark.nWord = nDot / 64 - s.nWordBegin;
            mark.nBelowMask = DotMask(0, nDot % 64);
            if (mark.nWord == s.nWordEnd - s.nWordBegin) { // the end, past the last word
                mark.nWord -= 1;
                mark.nBelowMask = ~std::uint64_t{0};
            }
            mark.nBitWord = nBitDot / 64 - s.nWordBegin;
            mark.nBitShift = DotShift(nBitDot % 64);
            return mark;
        };
        for (std::uint32_t p = s.nPixelBegin; p < s.nPixelEnd; ++p) {
            const AreaGrid::PixelSpan& span = spans[p];
            s.marks.push_back(markAt(span.nFirst, span.nFirst));
            FoldColumn col;
            col.nFirstShort = nOutWidth - span.nFirstWeight;
            col.nLastShort = span.nLast > span.nFirst ? nOutWidth - span.nLastWeight : 0;
            col.bSharesLast = p + 1 < s.nPixelEnd && spans[p + 1].nFirst == span.nLast;
            s.columns.push_back(col);
            s.nMostDots = std::max<std::uint64_t>(s.nMostDots, span.nLast - span.nFirst + 1);
        }
        const std::uint32_t nLastDot = spans[s.nPixelEnd - 1].nLast;
        s.marks.push_back(markAt(nLastDot + 1, nLastDot));
        s.counts.assign(m_nCounts * kSlices * s.Words(), 0);
        s.lanes.assign(kFoldLanes * kSlices * s.Words(), 0);
        s.edge.assign(kFoldLanes * s.Words(), 0);
        s.part.assign(kFoldLanes * s.Pixels(), 0);
        s.next.assign(kFoldLanes * s.Pixels(), 0);
    }
}

PackedCompositeReducer::~PackedCompositeReducer() = default;

void PackedCompositeReducer::AddFullRows(Stripe& s, const PackedRows& rows, std::size_t nBegin,
                                         std::size_t nCount) {
    // Two rows at a time along the words, so that the rows are read in order; the counters of a
    // stripe stay in the cache.
    const std::size_t nWords = s.Words();
    const std::size_t nRowBytes = rows.nRowBytes;
    // The stripe's words lying wholly inside the stored bytes, read without a check.
    const std::size_t nWhole = std::min<std::size_t>(
        nWords, nRowBytes / 8 > s.nWordBegin ? nRowBytes / 8 - s.nWordBegin : 0);
    const std::size_t nEnd = nBegin + nCount;
    for (std::size_t i = nBegin; i < nEnd; i += 2) {
        const bool bPair = i + 1 < nEnd;
        // Each ink's row i and the next, from the stripe's first word.
        const std::uint8_t* first[4];
        const std::uint8_t* second[4];
        for (int n = 0; n < 4; ++n) {
            first[n] = rows.pInks[n] + i * rows.strides[n] + 8 * std::size_t{s.nWordBegin};
            second[n] = first[n] + (bPair ? rows.strides[n] : 0);
        }
        const auto add = [&]<bool bInkOrBlack>() {
            (bPair ? AddRowCounts<bInkOrBlack, 2>
                   : AddRowCounts<bInkOrBlack, 1>)(first, second, nWhole, s.counts.data(), nWords);
        };
        if (m_bInkOrBlack)
            add.template operator()<true>();
        else
            add.template operator()<false>();
        // The words reaching past the stored bytes.
        for (int q = 0; q < m_nCounts; ++q) {
            const CountKind& kind = CountKinds(m_bInkOrBlack)[q];
            std::uint64_t* pSlices = s.counts.data() + q * kSlices * nWords;
            for (std::size_t n = i; n < (bPair ? i + 2 : i + 1); ++n)
                for (std::size_t j = nWhole; j < nWords; ++j) {
                    std::uint64_t slices[kSlices];
                    for (int b = 0; b < kSlices; ++b)
                        slices[b] = pSlices[b * nWords + j];
                    AddBits(slices,
                            KindWord(kind, rows.pInks[kind.nInk] + n * rows.strides[kind.nInk],
                                     rows.pInks[kind.nOther] + n * rows.strides[kind.nOther],
                                     s.nWordBegin + j, nRowBytes));
                    for (int b = 0; b < kSlices; ++b)
                        pSlices[b * nWords + j] = slices[b];
                }
        }
    }
    s.nFullRows += static_cast<std::uint32_t>(nCount);
}

void PackedCompositeReducer::AddEdgeRow(Stripe& s, const PackedRows& rows, std::size_t i,
                                        std::uint32_t nWeight) {
    if (s.bEdge) FoldCounts(s);
    const std::size_t nWords = s.Words();
    const std::uint8_t* pRows[4];
    for (int n = 0; n < 4; ++n)
        pRows[n] = rows.pInks[n] + i * rows.strides[n];
    for (int q = 0; q < m_nCounts; ++q) {
        const CountKind& kind = CountKinds(m_bInkOrBlack)[q];
        for (std::size_t j = 0; j < nWords; ++j) {
            const std::size_t w = s.nWordBegin + j;
            std::uint64_t nBits = WordOf(pRows[kind.nInk], w, rows.nRowBytes);
            if (kind.eJoin != CountKind::kAlone) {
                const std::uint64_t nOther = WordOf(pRows[kind.nOther], w, rows.nRowBytes);
                nBits = kind.eJoin == CountKind::kBoth ? nBits & nOther : nBits | nOther;
            }
            s.edge[j * kFoldLanes + q] = nBits;
        }
    }
    // Its shares of this output row and of the next are folded with the full rows.
    s.bEdge = true;
    s.nEdgeWeight = nWeight;
}

void PackedCompositeReducer::FoldCounts(Stripe& s) {
    FoldInput counts, edge;
    if (s.nFullRows > 0) {
        // The counts side by side, in as many slices as the rows added need.
        const int nSlices = std::bit_width(s.nFullRows);
        const std::size_t nWords = s.Words();
        for (int q = 0; q < m_nCounts; ++q)
            for (int b = 0; b < nSlices; ++b) {
                const std::uint64_t* pSlice = s.counts.data() + (q * kSlices + b) * nWords;
                std::uint64_t* pLane = s.lanes.data() + b * kFoldLanes + q;
                for (std::size_t j = 0; j < nWords; ++j)
                    pLane[j * nSlices * kFoldLanes] = pSlice[j];
            }
        counts = {s.lanes.data(), nSlices, m_grid.OutHeight(), 0};
    }
    if (s.bEdge) edge = {s.edge.data(), 1, s.nEdgeWeight, m_grid.OutHeight() - s.nEdgeWeight};
    if (counts.pWords == nullptr && edge.pWords == nullptr) return;
    FoldLanes(counts, edge, m_nCounts, s.Row(m_grid.OutWidth()), s.part.data(),
              edge.pWords ? s.next.data() : nullptr);
    if (s.nFullRows > 0) std::fill(s.counts.begin(), s.counts.end(), 0);
    s.nFullRows = 0;
    s.bEdge = false;
}

void PackedCompositeReducer::FinishRow(Stripe& s, std::uint8_t* pOut) {
    FoldCounts(s);
    const std::size_t nPixels = s.Pixels();
    const std::uint64_t nArea = m_grid.Area();
    const std::uint64_t* pSums = s.part.data();
    // A primary's sum of light from the weighted dots with its ink, with black and with both
    // (or with either); the rest of the pixel's area has neither.
    const auto mean = [&](std::uint64_t nNeither, std::uint64_t nInkOnly, std::uint64_t nBlackOnly,
                          std::uint64_t nBoth) {
        if (m_grid.SumsFit64())
            return m_grid.Mean(m_light[0] * nNeither + m_light[1] * nInkOnly +
                               m_light[2] * nBlackOnly + m_light[3] * nBoth);
        using Wide = unsigned __int128;
        return m_grid.Mean(Wide{m_light[0]} * nNeither + Wide{m_light[1]} * nInkOnly +
                           Wide{m_light[2]} * nBlackOnly + Wide{m_light[3]} * nBoth);
    };
    std::uint8_t* pPixels = pOut + 3 * std::size_t{s.nPixelBegin};
    if (m_bInkOrBlack) {
        TwoLightMeans(m_grid, m_light[0], m_light[1], pSums, nPixels, pPixels);
    } else {
        for (std::size_t p = 0; p < nPixels; ++p)
            for (int c = 0; c < 3; ++c) {
                const std::uint64_t nBlack = pSums[p * kFoldLanes + kBlack];
                const std::uint64_t nInk = pSums[p * kFoldLanes + c];
                const std::uint64_t nBoth = pSums[p * kFoldLanes + kWithBlack + c];
                pPixels[3 * p + c] =
                    mean(nArea - nInk - nBlack + nBoth, nInk - nBoth, nBlack - nBoth, nBoth);
            }
    }
    s.part.swap(s.next);
    std::fill(s.next.begin(), s.next.end(), 0);
}

void PackedCompositeReducer::AddToStripe(Stripe& s, std::size_t nRows, const PackedRows& rows) {
    const std::uint32_t nOutHeight = m_grid.OutHeight();
    std::size_t nEmitted = 0;
    for (std::size_t i = 0; i < nRows;) {
        std::size_t nEnd = i + 1;
        if (m_band.Step(i).nWeight == nOutHeight) {
            // A run of rows wholly inside the output row, as long as the counters can count,
            // ending with the row that completes the output row.
            const std::size_t nRoom = kMaxFullRows - s.nFullRows;
            nEnd = i;
            while (nEnd < nRows && nEnd - i < nRoom && m_band.Step(nEnd).nWeight == nOutHeight)
                if (m_band.Step(nEnd++).bEmits) break;
            AddFullRows(s, rows, i, nEnd - i);
            if (s.nFullRows == kMaxFullRows) FoldCounts(s);
        } else {
            AddEdgeRow(s, rows, i, m_band.Step(i).nWeight);
        }
        if (m_band.Step(nEnd - 1).bEmits) FinishRow(s, m_band.OutRow(nEmitted++));
        i = nEnd;
    }
}

void PackedCompositeReducer::AddRows(std::size_t nRows, const PackedRows& rows,
                                     const RowSink& fnOut) {
    m_band.Begin(m_grid, nRows, std::size_t{m_grid.OutWidth()} * 3);
    // The work of a stripe as the bytes its colouring would take, for the choice of workers.
    const std::size_t nStripeBytes = nRows * (m_grid.InWidth() / m_stripes.size() + 1) * 3;
    ForRowsInParallel(m_stripes.size(), nStripeBytes, [&](std::size_t nBegin, std::size_t nEnd) {
        for (std::size_t n = nBegin; n < nEnd; ++n)
            AddToStripe(m_stripes[n], nRows, rows);
    });
    m_band.Finish(fnOut);
}
