#include "cli/PackedCompositeReducer.h"

#include "cli/CompositeLight.h"
#include "platform/base/ParallelRows.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <thread>

namespace {

// The counts kept per dot: each primary's ink (0 to 2), black, and each primary's ink with black.
constexpr int kCounts = 7;
constexpr int kBlack = 3;
constexpr int kWithBlack = 4; // + the primary
// Bits a dot in the counters of the full rows, and the rows they count before they are folded.
constexpr int kSlices = 4;
constexpr std::uint32_t kMaxFullRows = (1u << kSlices) - 1;

// Where an output pixel's dots lie in its stripe's words: the inner dots in words
// nInnerBegin .. nInnerEnd - 1 (none when equal; the first word masked by nFirstMask, the last by
// nLastMask, one word by both), the first and the last dot as a word and a bit.
struct Column {
    std::uint32_t nInnerBegin = 0, nInnerEnd = 0;
    std::uint64_t nFirstMask = 0, nLastMask = 0;
    std::uint32_t nFirstWord = 0, nLastWord = 0;
    unsigned nFirstShift = 0, nLastShift = 0;
    std::uint64_t nFirstWeight = 0, nLastWeight = 0;
};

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

// Adds to pSums (per count, nPixels pixels each) nFactor times each pixel's dot counts in pWords
// (per count and slice, nWords words each) weighted by the share of each dot inside the pixel.
// Compiled twice, with and without the processor's popcount instruction, and picked when the
// program loads: the baseline instruction set has none.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("popcnt", "default")))
#endif
void FoldCounts(const std::uint64_t* pWords, int nSlices, std::size_t nWords,
                std::uint64_t nFactor, std::uint32_t nOutWidth, const Column* pColumns,
                std::size_t nPixels, std::uint64_t* pSums) {
    for (std::size_t p = 0; p < nPixels; ++p) {
        const Column& col = pColumns[p];
        for (int q = 0; q < kCounts; ++q) {
            std::uint64_t nInner = 0, nFirst = 0, nLast = 0;
            for (int b = 0; b < nSlices; ++b) {
                const std::uint64_t* pW = pWords + (std::size_t(q) * nSlices + b) * nWords;
                std::uint64_t n = 0;
                if (col.nInnerEnd == col.nInnerBegin + 1) {
                    n = std::popcount(pW[col.nInnerBegin] & col.nFirstMask & col.nLastMask);
                } else if (col.nInnerEnd > col.nInnerBegin) {
                    const std::uint32_t wLast = col.nInnerEnd - 1;
                    n = std::popcount(pW[col.nInnerBegin] & col.nFirstMask) +
                        std::popcount(pW[wLast] & col.nLastMask);
                    for (std::uint32_t w = col.nInnerBegin + 1; w < wLast; ++w)
                        n += std::popcount(pW[w]);
                }
                nInner += n << b;
                nFirst += ((pW[col.nFirstWord] >> col.nFirstShift) & 1u) << b;
                nLast += ((pW[col.nLastWord] >> col.nLastShift) & 1u) << b;
            }
            pSums[q * nPixels + p] += nFactor * (nInner * nOutWidth + nFirst * col.nFirstWeight +
                                                 nLast * col.nLastWeight);
        }
    }
}

} // namespace

struct PackedCompositeReducer::Stripe {
    std::uint32_t nPixelBegin = 0, nPixelEnd = 0; // the output pixels it makes
    std::uint32_t nWordBegin = 0, nWordEnd = 0;   // the 64-dot words reaching into them
    std::uint32_t nFullRows = 0;                  // rows in `counts` since they were last folded
    std::vector<Column> columns;
    std::vector<std::uint64_t> counts; // per count and slice, the words of the full rows
    std::vector<std::uint64_t> edge;   // per count, the words of one row on an output row's edge
    std::vector<std::uint64_t> part;   // per count and pixel: the output row's weighted dots
    std::vector<std::uint64_t> next;   // and the next output row's

    std::size_t Words() const { return nWordEnd - nWordBegin; }
    std::size_t Pixels() const { return nPixelEnd - nPixelBegin; }
};

PackedCompositeReducer::PackedCompositeReducer(std::uint32_t nInWidth, std::uint32_t nInHeight,
                                               std::uint32_t nOutWidth, std::uint32_t nOutHeight,
                                               const CompositeLight& light)
    : m_grid(nInWidth, nInHeight, nOutWidth, nOutHeight) {
    m_light[0] = light.OneBitLight(false, false);
    m_light[1] = light.OneBitLight(true, false);
    m_light[2] = light.OneBitLight(false, true);
    m_light[3] = light.OneBitLight(true, true);
    const std::vector<AreaGrid::PixelSpan>& spans = m_grid.Columns();
    const std::size_t nCores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t nStripes = std::clamp<std::size_t>(4 * nCores, 1, nOutWidth);
    m_stripes.resize(nStripes);
    for (std::size_t n = 0; n < nStripes; ++n) {
        Stripe& s = m_stripes[n];
        s.nPixelBegin = static_cast<std::uint32_t>(std::uint64_t{nOutWidth} * n / nStripes);
        s.nPixelEnd = static_cast<std::uint32_t>(std::uint64_t{nOutWidth} * (n + 1) / nStripes);
        s.nWordBegin = spans[s.nPixelBegin].nFirst / 64;
        s.nWordEnd = spans[s.nPixelEnd - 1].nLast / 64 + 1;
        for (std::uint32_t p = s.nPixelBegin; p < s.nPixelEnd; ++p) {
            const AreaGrid::PixelSpan& span = spans[p];
            Column col;
            col.nFirstWord = span.nFirst / 64 - s.nWordBegin;
            col.nFirstShift = DotShift(span.nFirst % 64);
            col.nFirstWeight = span.nFirstWeight;
            col.nLastWord = span.nLast / 64 - s.nWordBegin;
            col.nLastShift = DotShift(span.nLast % 64);
            col.nLastWeight = span.nLastWeight; // 0 when the pixel has one dot
            if (span.nLast > span.nFirst + 1) {
                const std::uint32_t nBegin = span.nFirst + 1, nEnd = span.nLast;
                col.nInnerBegin = nBegin / 64 - s.nWordBegin;
                col.nInnerEnd = (nEnd - 1) / 64 + 1 - s.nWordBegin;
                col.nFirstMask = DotMask(nBegin % 64, 64);
                col.nLastMask = DotMask(0, (nEnd - 1) % 64 + 1);
            }
            s.columns.push_back(col);
        }
        s.counts.assign(kCounts * kSlices * s.Words(), 0);
        s.edge.assign(kCounts * s.Words(), 0);
        s.part.assign(kCounts * s.Pixels(), 0);
        s.next.assign(kCounts * s.Pixels(), 0);
    }
}

PackedCompositeReducer::~PackedCompositeReducer() = default;

void PackedCompositeReducer::AddFullRows(Stripe& s, const PackedRows& rows, std::size_t nBegin,
                                         std::size_t nCount) {
    // Word by word down the rows, the counters of one word held in registers: the rows' words
    // are read from the cache, the counters once a run.
    const std::size_t nWords = s.Words();
    const std::size_t nRowBytes = rows.nRowBytes;
    const auto rowOf = [&](int n, std::size_t i) { return rows.pInks[n] + (nBegin + i) * rows.strides[n]; };
    for (std::size_t j = 0; j < nWords; ++j) {
        const std::size_t w = s.nWordBegin + j;
        const auto slicesOf = [&](int q) { return s.counts.data() + q * kSlices * nWords + j; };
        std::uint64_t black[kSlices];
        std::uint64_t* pBlack = slicesOf(kBlack);
        for (int b = 0; b < kSlices; ++b)
            black[b] = pBlack[b * nWords];
        for (std::size_t i = 0; i < nCount; ++i)
            AddBits(black, WordOf(rowOf(kBlack, i), w, nRowBytes));
        for (int b = 0; b < kSlices; ++b)
            pBlack[b * nWords] = black[b];
        for (int c = 0; c < 3; ++c) {
            std::uint64_t ink[kSlices], both[kSlices];
            std::uint64_t* pInk = slicesOf(c);
            std::uint64_t* pBoth = slicesOf(kWithBlack + c);
            for (int b = 0; b < kSlices; ++b) {
                ink[b] = pInk[b * nWords];
                both[b] = pBoth[b * nWords];
            }
            for (std::size_t i = 0; i < nCount; ++i) {
                const std::uint64_t nInk = WordOf(rowOf(c, i), w, nRowBytes);
                AddBits(ink, nInk);
                AddBits(both, nInk & WordOf(rowOf(kBlack, i), w, nRowBytes));
            }
            for (int b = 0; b < kSlices; ++b) {
                pInk[b * nWords] = ink[b];
                pBoth[b * nWords] = both[b];
            }
        }
    }
    s.nFullRows += static_cast<std::uint32_t>(nCount);
}

void PackedCompositeReducer::AddEdgeRow(Stripe& s, const PackedRows& rows, std::size_t i,
                                        std::uint32_t nWeight) {
    const std::size_t nWords = s.Words();
    const std::uint8_t* pRows[4];
    for (int n = 0; n < 4; ++n)
        pRows[n] = rows.pInks[n] + i * rows.strides[n];
    for (std::size_t j = 0; j < nWords; ++j) {
        const std::size_t w = s.nWordBegin + j;
        const std::uint64_t nBlack = WordOf(pRows[kBlack], w, rows.nRowBytes);
        s.edge[kBlack * nWords + j] = nBlack;
        for (int c = 0; c < 3; ++c) {
            const std::uint64_t nInk = WordOf(pRows[c], w, rows.nRowBytes);
            s.edge[c * nWords + j] = nInk;
            s.edge[(kWithBlack + c) * nWords + j] = nInk & nBlack;
        }
    }
    // Its share of this output row and of the next.
    const std::uint32_t nOutHeight = m_grid.OutHeight();
    FoldCounts(s.edge.data(), 1, nWords, nWeight, m_grid.OutWidth(), s.columns.data(),
               s.Pixels(), s.part.data());
    if (nWeight < nOutHeight)
        FoldCounts(s.edge.data(), 1, nWords, nOutHeight - nWeight, m_grid.OutWidth(),
                   s.columns.data(), s.Pixels(), s.next.data());
}

void PackedCompositeReducer::FoldFullRows(Stripe& s) {
    if (s.nFullRows == 0) return;
    FoldCounts(s.counts.data(), kSlices, s.Words(), m_grid.OutHeight(), m_grid.OutWidth(),
               s.columns.data(), s.Pixels(), s.part.data());
    std::fill(s.counts.begin(), s.counts.end(), 0);
    s.nFullRows = 0;
}

void PackedCompositeReducer::FinishRow(Stripe& s, std::uint8_t* pOut) {
    FoldFullRows(s);
    // A primary's sum of light from the weighted dots with its ink, with black and with both;
    // the rest of the pixel's area has neither.
    const std::size_t nPixels = s.Pixels();
    const std::uint64_t nArea = m_grid.Area();
    const std::uint64_t* pSums = s.part.data();
    for (std::size_t p = 0; p < nPixels; ++p) {
        const std::uint64_t nBlack = pSums[kBlack * nPixels + p];
        std::uint8_t* pPixel = pOut + 3 * (s.nPixelBegin + p);
        for (int c = 0; c < 3; ++c) {
            const std::uint64_t nInk = pSums[c * nPixels + p];
            const std::uint64_t nBoth = pSums[(kWithBlack + c) * nPixels + p];
            const std::uint64_t nNeither = nArea - nInk - nBlack + nBoth;
            const std::uint64_t nInkOnly = nInk - nBoth, nBlackOnly = nBlack - nBoth;
            if (m_grid.SumsFit64()) {
                pPixel[c] = m_grid.Mean(m_light[0] * nNeither + m_light[1] * nInkOnly +
                                        m_light[2] * nBlackOnly + m_light[3] * nBoth);
            } else {
                using Wide = unsigned __int128;
                pPixel[c] = m_grid.Mean(Wide{m_light[0]} * nNeither + Wide{m_light[1]} * nInkOnly +
                                        Wide{m_light[2]} * nBlackOnly + Wide{m_light[3]} * nBoth);
            }
        }
    }
    s.part.swap(s.next);
    std::fill(s.next.begin(), s.next.end(), 0);
}

void PackedCompositeReducer::AddToStripe(Stripe& s, std::size_t nRows, const PackedRows& rows) {
    const std::uint32_t nOutHeight = m_grid.OutHeight();
    const std::size_t nRowBytes = std::size_t{m_grid.OutWidth()} * 3;
    std::size_t nEmitted = 0;
    for (std::size_t i = 0; i < nRows;) {
        std::size_t nEnd = i + 1;
        if (m_steps[i].nWeight == nOutHeight) {
            // A run of rows wholly inside the output row, as long as the counters can count,
            // ending with the row that completes the output row.
            const std::size_t nRoom = kMaxFullRows - s.nFullRows;
            nEnd = i;
            while (nEnd < nRows && nEnd - i < nRoom && m_steps[nEnd].nWeight == nOutHeight)
                if (m_steps[nEnd++].bEmits) break;
            AddFullRows(s, rows, i, nEnd - i);
            if (s.nFullRows == kMaxFullRows) FoldFullRows(s);
        } else {
            AddEdgeRow(s, rows, i, m_steps[i].nWeight);
        }
        if (m_steps[nEnd - 1].bEmits) FinishRow(s, m_out.data() + nEmitted++ * nRowBytes);
        i = nEnd;
    }
}

void PackedCompositeReducer::AddRows(std::size_t nRows, const PackedRows& rows,
                                     const RowSink& fnOut) {
    m_steps.resize(nRows);
    const std::size_t nEmits = m_grid.StepsFrom(m_nInRow, m_nOutRow, m_steps);
    const std::size_t nRowBytes = std::size_t{m_grid.OutWidth()} * 3;
    m_out.resize(nEmits * nRowBytes);
    // The work of a stripe as the bytes its colouring would take, for the choice of workers.
    const std::size_t nStripeBytes = nRows * (m_grid.InWidth() / m_stripes.size() + 1) * 3;
    ForRowsInParallel(m_stripes.size(), nStripeBytes, [&](std::size_t nBegin, std::size_t nEnd) {
        for (std::size_t n = nBegin; n < nEnd; ++n)
            AddToStripe(m_stripes[n], nRows, rows);
    });
    for (std::size_t r = 0; r < nEmits; ++r)
        fnOut(m_out.data() + r * nRowBytes);
    m_nInRow += nRows;
    m_nOutRow += static_cast<std::uint32_t>(nEmits);
}
