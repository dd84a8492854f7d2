#include "reduce/CompositeDotCounts.h"

#include "platform/base/VectorVariants.h"
#include "reduce/LaneFold.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

namespace {

// A count kept per dot: of the dots where ink nInk is, alone or joined with ink nOther (the
// inks 0 to 2 are the primaries', 3 black's).
struct CountKind {
    enum Join { kAlone, kBoth, kEither };
    int nInk;
    int nOther;
    Join eJoin;
};
constexpr int kBlack = CompositeDotCounts::kBlackLane;
// Every light told apart: each primary's ink, black, and each primary's ink with black.
constexpr CountKind kEveryCount[] = {{0, 0, CountKind::kAlone},     {1, 0, CountKind::kAlone},
                                     {2, 0, CountKind::kAlone},     {kBlack, 0, CountKind::kAlone},
                                     {0, kBlack, CountKind::kBoth}, {1, kBlack, CountKind::kBoth},
                                     {2, kBlack, CountKind::kBoth}};
// A primary's ink, black and both giving the same light: the dots with either, per primary.
constexpr CountKind kInkOrBlack[] = {{0, kBlack, CountKind::kEither},
                                     {1, kBlack, CountKind::kEither},
                                     {2, kBlack, CountKind::kEither}};

constexpr const CountKind* CountKinds(bool bInkOrBlack) {
    return bInkOrBlack ? kInkOrBlack : kEveryCount;
}
// Bits a dot in the counters.
constexpr int kSlices = 4;
static_assert(CompositeDotCounts::kMostRows == (1u << kSlices) - 1);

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
template <typename W> TINTARIUM_INLINE_LOOP void Load(W& w, const void* p) {
    std::memcpy(&w, p, sizeof w);
}
template <typename W> TINTARIUM_INLINE_LOOP void Store(void* p, const W& w) {
    std::memcpy(p, &w, sizeof w);
}

// The bits of count q in one row at byte nByte, given its black bits: inks[n] is ink n's row.
template <bool bInkOrBlack, typename W>
TINTARIUM_INLINE_LOOP void CountBits(W& bits, const std::uint8_t* const (&inks)[4], int q,
                                     std::size_t nByte, const W& black) {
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
TINTARIUM_INLINE_LOOP void AddCountWords(const std::uint8_t* const (&first)[4],
                                         const std::uint8_t* const (&second)[4], std::size_t j,
                                         std::uint64_t* pSlices, std::size_t nWords) {
    static_assert(kSlices == 4, "the counters are written out four bits deep");
    constexpr int nCounts = bInkOrBlack ? std::size(kInkOrBlack) : std::size(kEveryCount);
    const std::size_t nByte = 8 * j;
    W black0, black1{};
    Load(black0, first[kBlack] + nByte);
    if constexpr (nRows == 2) Load(black1, second[kBlack] + nByte);
#pragma GCC unroll 8
    for (int q = 0; q < nCounts; ++q) {
        // (Unrolled, so that each count's inks are known where it is compiled.)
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
template <bool bInkOrBlack, int nRows>
TINTARIUM_INLINE_LOOP void
AddRowCountsLoop(const std::uint8_t* const (&first)[4], const std::uint8_t* const (&second)[4],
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

// The same compiled for the baseline processor and for one with 256-bit vectors, the one the
// vector level chooses.
template <bool bInkOrBlack, int nRows>
void AddRowCounts(const std::uint8_t* const (&first)[4], const std::uint8_t* const (&second)[4],
                  std::size_t nWhole, std::uint64_t* pSlices, std::size_t nWords) {
    VectorVariants<&AddRowCountsLoop<bInkOrBlack, nRows>>::Run(first, second, nWhole, pSlices,
                                                               nWords);
}

} // namespace

CompositeDotCounts::CompositeDotCounts(bool bInkOrBlack, std::size_t nWordBegin, std::size_t nWords)
    : m_bInkOrBlack(bInkOrBlack),
      m_nCounts(bInkOrBlack ? std::size(kInkOrBlack) : std::size(kEveryCount)),
      m_nWordBegin(nWordBegin), m_nWords(nWords),
      m_slices(std::size_t(m_nCounts) * kSlices * nWords, 0) {
    static_assert(std::size(kEveryCount) <= kFoldLanes, "every count has a lane");
}

void CompositeDotCounts::AddRows(const PackedRows& rows, std::size_t nBegin, std::size_t nCount) {
    // Two rows at a time along the words, so that the rows are read in order; the counters stay
    // in the cache.
    const std::size_t nWords = m_nWords;
    const std::size_t nRowBytes = rows.nRowBytes;
    // The words lying wholly inside the stored bytes, read without a check.
    const std::size_t nWhole = std::min<std::size_t>(
        nWords, nRowBytes / 8 > m_nWordBegin ? nRowBytes / 8 - m_nWordBegin : 0);
    const std::size_t nEnd = nBegin + nCount;
    for (std::size_t i = nBegin; i < nEnd; i += 2) {
        const bool bPair = i + 1 < nEnd;
        // Each ink's row i and the next, from the first word.
        const std::uint8_t* first[4];
        const std::uint8_t* second[4];
        for (int n = 0; n < 4; ++n) {
            first[n] = rows.pInks[n] + i * rows.strides[n] + 8 * m_nWordBegin;
            second[n] = first[n] + (bPair ? rows.strides[n] : 0);
        }
        const auto add = [&]<bool bInkOrBlack>() {
            (bPair ? AddRowCounts<bInkOrBlack, 2>
                   : AddRowCounts<bInkOrBlack, 1>)(first, second, nWhole, m_slices.data(), nWords);
        };
        if (m_bInkOrBlack)
            add.template operator()<true>();
        else
            add.template operator()<false>();
        // The words reaching past the stored bytes.
        for (int q = 0; q < m_nCounts; ++q) {
            const CountKind& kind = CountKinds(m_bInkOrBlack)[q];
            std::uint64_t* pSlices = m_slices.data() + q * kSlices * nWords;
            for (std::size_t n = i; n < (bPair ? i + 2 : i + 1); ++n)
                for (std::size_t j = nWhole; j < nWords; ++j) {
                    std::uint64_t slices[kSlices];
                    for (int b = 0; b < kSlices; ++b)
                        slices[b] = pSlices[b * nWords + j];
                    AddBits(slices,
                            KindWord(kind, rows.pInks[kind.nInk] + n * rows.strides[kind.nInk],
                                     rows.pInks[kind.nOther] + n * rows.strides[kind.nOther],
                                     m_nWordBegin + j, nRowBytes));
                    for (int b = 0; b < kSlices; ++b)
                        pSlices[b * nWords + j] = slices[b];
                }
        }
    }
    m_nRows += static_cast<std::uint32_t>(nCount);
}

int CompositeDotCounts::ToLanes(std::vector<std::uint64_t>& lanes) const {
    const int nSlices = std::bit_width(m_nRows);
    // Room for the most slices; the lanes past the counts stay 0, as no count is written there.
    const std::size_t nSize = m_nWords * kSlices * kFoldLanes;
    if (lanes.size() != nSize) lanes.assign(nSize, 0);
    for (int q = 0; q < m_nCounts; ++q)
        for (int b = 0; b < nSlices; ++b) {
            const std::uint64_t* pSlice = m_slices.data() + (q * kSlices + b) * m_nWords;
            std::uint64_t* pLane = lanes.data() + b * kFoldLanes + q;
            for (std::size_t j = 0; j < m_nWords; ++j)
                pLane[j * nSlices * kFoldLanes] = pSlice[j];
        }
    return nSlices;
}

void CompositeDotCounts::RowLanes(const PackedRows& rows, std::size_t i,
                                  std::vector<std::uint64_t>& lanes) const {
    // The lanes past the counts stay 0, as no count is written there.
    if (lanes.size() != m_nWords * kFoldLanes) lanes.assign(m_nWords * kFoldLanes, 0);
    const std::uint8_t* pRows[4];
    for (int n = 0; n < 4; ++n)
        pRows[n] = rows.pInks[n] + i * rows.strides[n];
    for (int q = 0; q < m_nCounts; ++q) {
        const CountKind& kind = CountKinds(m_bInkOrBlack)[q];
        for (std::size_t j = 0; j < m_nWords; ++j)
            lanes[j * kFoldLanes + q] = KindWord(kind, pRows[kind.nInk], pRows[kind.nOther],
                                                 m_nWordBegin + j, rows.nRowBytes);
    }
}

void CompositeDotCounts::Clear() {
    if (m_nRows > 0) std::fill(m_slices.begin(), m_slices.end(), 0);
    m_nRows = 0;
}
