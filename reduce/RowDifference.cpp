/*
 * Compares and scans rows of dots, held either as one byte per dot or packed one bit per dot with
 * the first dot in a byte's high bit. It counts differing or set dots, lists where rows differ,
 * groups differences into runs, and unpacks bits into bytes. Each hot loop is written once as a
 * TINTARIUM_INLINE_LOOP function and wrapped for several targets, and the public functions pick
 * among the wrappers through VectorVariants or Chosen. Lists are appended to rather than cleared,
 * and set-bit counts are added to the caller's totals.
 */
#include "reduce/RowDifference.h"

#include "platform/base/VectorVariants.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

TINTARIUM_INLINE_LOOP std::uint64_t
CountDifferentValuesLoop(const std::uint8_t* pA, const std::uint8_t* pB, std::size_t n) {
    std::uint64_t nDifferent = 0;
    // Counted in 32 bits over blocks, so that the loop keeps many dots to a vector.
    for (std::size_t nBlock = 0; nBlock < n; nBlock += 1u << 30) {
        // Each block holds at most 2^30 dots, so its 32-bit count cannot overflow.
        const std::size_t nEnd = std::min(n, nBlock + (std::size_t{1} << 30));
        std::uint32_t nBlockDifferent = 0;
        for (std::size_t x = nBlock; x < nEnd; ++x)
            nBlockDifferent += pA[x] != pB[x];
        nDifferent += nBlockDifferent;
    }
    return nDifferent;
}

TINTARIUM_INLINE_LOOP std::uint64_t SumValuesLoop(const std::uint8_t* p, std::size_t n) {
    std::uint64_t nSum = 0;
    // 2^24 values of up to 255 fit 32 bits.
    for (std::size_t nBlock = 0; nBlock < n; nBlock += 1u << 24) {
        const std::size_t nEnd = std::min(n, nBlock + (std::size_t{1} << 24));
        std::uint32_t nBlockSum = 0;
        for (std::size_t x = nBlock; x < nEnd; ++x)
            nBlockSum += p[x];
        nSum += nBlockSum;
    }
    return nSum;
}

TINTARIUM_INLINE_LOOP std::uint64_t CountSetBytesLoop(const std::uint8_t* p, std::size_t nBytes) {
    std::uint64_t nSet = 0;
    std::size_t i = 0;
    // memcpy reads the eight bytes whatever their alignment; popcount counts all 64 bits at once.
    for (; i + 8 <= nBytes; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        nSet += static_cast<std::uint64_t>(std::popcount(w));
    }
    // Counts the trailing bytes that do not fill a word one at a time.
    for (; i < nBytes; ++i)
        nSet += static_cast<std::uint64_t>(std::popcount(p[i]));
    return nSet;
}

TINTARIUM_INLINE_LOOP std::uint64_t CountDifferentShiftedWordsLoop(const std::uint64_t* pA,
                                                                   const std::uint64_t* pB,
                                                                   std::size_t n, unsigned nShift) {
    std::uint64_t nDifferent = 0;
    // Handled apart because pB[i + 1] >> 64 would be undefined for a zero shift.
    if (nShift == 0) {
        for (std::size_t i = 0; i < n; ++i)
            nDifferent += static_cast<std::uint64_t>(std::popcount(pA[i] ^ pB[i]));
        return nDifferent;
    }
    // Each word of B is shifted left by nShift bits and filled from the top of the next word, so
    // pB must be readable at index n. For example, with nShift 3 the compared word is bits 3 to 63
    // of pB[i] followed by the top 3 bits of pB[i + 1].
    const unsigned nBack = 64 - nShift;
    for (std::size_t i = 0; i < n; ++i)
        nDifferent += static_cast<std::uint64_t>(
            std::popcount(pA[i] ^ ((pB[i] << nShift) | (pB[i + 1] >> nBack))));
    return nDifferent;
}

std::uint64_t CountDifferentShiftedWordsPlain(const std::uint64_t* pA, const std::uint64_t* pB,
                                              std::size_t n, unsigned nShift) {
    return CountDifferentShiftedWordsLoop(pA, pB, n, nShift);
}

// The processor's popcount instruction, one word at a time.
TINTARIUM_TARGET_AVX2 std::uint64_t CountDifferentShiftedWordsAvx2(const std::uint64_t* pA,
                                                                   const std::uint64_t* pB,
                                                                   std::size_t n, unsigned nShift) {
    return CountDifferentShiftedWordsLoop(pA, pB, n, nShift);
}

// Vector popcounts, eight words at a time.
TINTARIUM_TARGET_AVX512 std::uint64_t CountDifferentShiftedWordsAvx512(const std::uint64_t* pA,
                                                                       const std::uint64_t* pB,
                                                                       std::size_t n,
                                                                       unsigned nShift) {
    return CountDifferentShiftedWordsLoop(pA, pB, n, nShift);
}

// Appends the dots x where the bits differ, with nFirstDot the dot of nBits's highest bit.
void AddDifferentBits(std::uint64_t nBits, std::size_t nFirstDot, std::size_t nDots,
                      std::vector<int>& at) {
    while (nBits) {
        // Counting from the highest bit yields the dots in ascending order.
        const int n = std::countl_zero(nBits);
        const std::size_t x = nFirstDot + static_cast<std::size_t>(n);
        // Bits past nDots are padding and are dropped.
        if (x < nDots) at.push_back(static_cast<int>(x));
        // Clears the bit just reported, which is bit 63 - n counting from the lowest.
        nBits &= ~(std::uint64_t{1} << (63 - n));
    }
}

TINTARIUM_INLINE_LOOP void FindDifferentBitsLoop(const std::uint8_t* pA, const std::uint8_t* pB,
                                                 std::size_t nDots, std::vector<int>& at,
                                                 std::uint64_t& nSetA, std::uint64_t& nSetB) {
    // Only whole bytes go through the word loop; the loop below also takes up to seven whole bytes
    // left over from it.
    const std::size_t nFull = nDots / 8;
    std::uint64_t nA = 0, nB = 0;
    std::size_t i = 0;
    for (; i + 8 <= nFull; i += 8) {
        std::uint64_t a, b;
        std::memcpy(&a, pA + i, 8);
        std::memcpy(&b, pB + i, 8);
        nA += static_cast<std::uint64_t>(std::popcount(a));
        nB += static_cast<std::uint64_t>(std::popcount(b));
        // __builtin_bswap64 reverses the loaded bytes before AddDifferentBits reads dots from the
        // highest bit down; i * 8 is the dot of the first byte.
        if (a != b) AddDifferentBits(__builtin_bswap64(a ^ b), i * 8, nDots, at);
    }
    // The last bytes, the padding bits of the last one masked.
    for (; i * 8 < nDots; ++i) {
        const std::size_t nLeft = nDots - i * 8;
        // Keeps the top nLeft bits of the last byte. For example, nLeft 3 gives 0xFF00 >> 3 =
        // 0x1FE0, whose low byte 0xE0 holds three dots.
        const auto nMask = static_cast<std::uint8_t>(nLeft >= 8 ? 0xFFu : 0xFF00u >> nLeft);
        const auto a = static_cast<std::uint8_t>(pA[i] & nMask);
        const auto b = static_cast<std::uint8_t>(pB[i] & nMask);
        nA += static_cast<std::uint64_t>(std::popcount(a));
        nB += static_cast<std::uint64_t>(std::popcount(b));
        // The byte is moved to the top of the word so AddDifferentBits reads it from the highest
        // bit.
        if (a != b) AddDifferentBits(static_cast<std::uint64_t>(a ^ b) << 56, i * 8, nDots, at);
    }
    // Counted locally and then added, so several calls can build up one total.
    nSetA += nA;
    nSetB += nB;
}

void FindDifferentBitsPlain(const std::uint8_t* pA, const std::uint8_t* pB, std::size_t nDots,
                            std::vector<int>& at, std::uint64_t& nSetA, std::uint64_t& nSetB) {
    FindDifferentBitsLoop(pA, pB, nDots, at, nSetA, nSetB);
}

// The processor's popcount instruction.
TINTARIUM_TARGET_AVX2 void FindDifferentBitsAvx2(const std::uint8_t* pA, const std::uint8_t* pB,
                                                 std::size_t nDots, std::vector<int>& at,
                                                 std::uint64_t& nSetA, std::uint64_t& nSetB) {
    FindDifferentBitsLoop(pA, pB, nDots, at, nSetA, nSetB);
}

// The rows' differing bits as words, the first dot in the highest bit, two blank words after;
// the set bits of each row counted on the way.
TINTARIUM_INLINE_LOOP void DifferenceWordsLoop(const std::uint8_t* pA, const std::uint8_t* pB,
                                               std::size_t nDots, std::uint64_t* pWords,
                                               std::uint64_t& nSetA, std::uint64_t& nSetB) {
    const std::size_t nFull = nDots / 64;
    std::uint64_t nA = 0, nB = 0;
    // Whole 64-dot words are byte-reversed so that dot 64w is the word's highest bit, as
    // CountBitsBetween and the run search expect.
    for (std::size_t w = 0; w < nFull; ++w) {
        std::uint64_t a, b;
        std::memcpy(&a, pA + 8 * w, 8);
        std::memcpy(&b, pB + 8 * w, 8);
        nA += static_cast<std::uint64_t>(std::popcount(a));
        nB += static_cast<std::uint64_t>(std::popcount(b));
        pWords[w] = __builtin_bswap64(a ^ b);
    }
    // The last partial word is copied into zeroed buffers so no byte past the row is read. For
    // example, nLeft 10 copies 2 bytes and keeps the top 10 bits.
    if (const std::size_t nLeft = nDots % 64) {
        std::uint8_t a[8] = {}, b[8] = {};
        const std::size_t nBytes = (nLeft + 7) / 8;
        std::memcpy(a, pA + 8 * nFull, nBytes);
        std::memcpy(b, pB + 8 * nFull, nBytes);
        std::uint64_t wa, wb;
        std::memcpy(&wa, a, 8);
        std::memcpy(&wb, b, 8);
        const std::uint64_t nMask = ~std::uint64_t{0} << (64 - nLeft);
        wa = __builtin_bswap64(wa) & nMask;
        wb = __builtin_bswap64(wb) & nMask;
        nA += static_cast<std::uint64_t>(std::popcount(wa));
        nB += static_cast<std::uint64_t>(std::popcount(wb));
        // The padding bits are masked off, so they never count as differences.
        pWords[nFull] = wa ^ wb;
    }
    nSetA += nA;
    nSetB += nB;
}

void DifferenceWordsPlain(const std::uint8_t* pA, const std::uint8_t* pB, std::size_t nDots,
                          std::uint64_t* pWords, std::uint64_t& nSetA, std::uint64_t& nSetB) {
    DifferenceWordsLoop(pA, pB, nDots, pWords, nSetA, nSetB);
}

TINTARIUM_TARGET_AVX2 void DifferenceWordsAvx2(const std::uint8_t* pA, const std::uint8_t* pB,
                                               std::size_t nDots, std::uint64_t* pWords,
                                               std::uint64_t& nSetA, std::uint64_t& nSetB) {
    DifferenceWordsLoop(pA, pB, nDots, pWords, nSetA, nSetB);
}

// The set bits of the words over dots [x0, x1].
TINTARIUM_INLINE_LOOP std::uint64_t CountBitsBetween(const std::uint64_t* pWords, std::size_t x0,
                                                     std::size_t x1) {
    const std::size_t w0 = x0 / 64, w1 = x1 / 64;
    // nFirst keeps dots x0 % 64 onward, and nLast keeps dots up to x1 % 64, both inclusive. For
    // example, x0 = 70 and x1 = 75 lie in word 1 and keep bits 6 through 11 from the top: six
    // dots.
    const std::uint64_t nFirst = ~std::uint64_t{0} >> (x0 % 64);
    const std::uint64_t nLast = ~std::uint64_t{0} << (63 - x1 % 64);
    if (w0 == w1) return static_cast<std::uint64_t>(std::popcount(pWords[w0] & nFirst & nLast));
    std::uint64_t n = static_cast<std::uint64_t>(std::popcount(pWords[w0] & nFirst)) +
                      static_cast<std::uint64_t>(std::popcount(pWords[w1] & nLast));
    for (std::size_t w = w0 + 1; w < w1; ++w)
        n += static_cast<std::uint64_t>(std::popcount(pWords[w]));
    return n;
}

// Bit i (from the top) of word w set where dots 64w + i .. + nReach - 1 are all alike.
TINTARIUM_INLINE_LOOP std::uint64_t AlikeStarts(const std::uint64_t* pWords, std::size_t w,
                                                int nReach) {
    // A clear difference bit is a dot where A and B agree, so the complement marks agreeing dots.
    const std::uint64_t z = ~pWords[w], zNext = ~pWords[w + 1];
    std::uint64_t m = z;
    // Shifting in k bits from the next word tests dot i + k. After nReach - 1 steps, bit i
    // survives only where nReach agreeing dots start at i.
    for (int k = 1; k < nReach; ++k)
        m &= (z << k) | (zNext >> (64 - k));
    return m;
}

// The first dot of the first set bit at or after dot x of the words (nWords of them and blank
// after), or nothing.
TINTARIUM_INLINE_LOOP bool NextSetBit(const std::uint64_t* pWords, std::size_t nWords,
                                      std::size_t x, std::size_t& at) {
    std::size_t w = x / 64;
    // The blank words after nWords are never searched, so this returns false once the differences
    // run out.
    if (w >= nWords) return false;
    std::uint64_t word = pWords[w] & (~std::uint64_t{0} >> (x % 64));
    while (word == 0) {
        if (++w >= nWords) return false;
        word = pWords[w];
    }
    at = w * 64 + static_cast<std::size_t>(std::countl_zero(word));
    return true;
}

// The first dot of the first set bit at or after dot x of the alike starts.
TINTARIUM_INLINE_LOOP std::size_t NextAlikeStart(const std::uint64_t* pWords, std::size_t x,
                                                 int nReach) {
    std::size_t w = x / 64;
    std::uint64_t word = AlikeStarts(pWords, w, nReach) & (~std::uint64_t{0} >> (x % 64));
    // No bound is needed: the blank words after the last, together with the masked padding, always
    // hold a start of agreeing dots.
    while (word == 0)
        word = AlikeStarts(pWords, ++w, nReach);
    return w * 64 + static_cast<std::size_t>(std::countl_zero(word));
}

// The runs of set bits of the words, a run ending where nReach bits in a row are clear.
TINTARIUM_INLINE_LOOP void RunsOfWordsLoop(const std::uint64_t* pWords, std::size_t nWords,
                                           int nReach, std::vector<RowDifference::DotRun>& runs) {
    std::size_t x0 = 0;
    for (std::size_t x = 0; NextSetBit(pWords, nWords, x, x0);) {
        // The search starts at x0 + 1, so nEnd - 1 is always a set bit: any clear bit there would
        // itself start the agreeing window. Each run thus spans from a differing dot to a
        // differing dot, with gaps shorter than nReach.
        const std::size_t nEnd = NextAlikeStart(pWords, x0 + 1, nReach);
        // For example, with nReach 3 and differences at dots 5, 6, 9 and 20, the first run is [5,
        // 9] with 3 dots and the second is [20, 20] with 1.
        runs.push_back({static_cast<int>(x0), static_cast<int>(nEnd - 1),
                        CountBitsBetween(pWords, x0, nEnd - 1)});
        // Resumes at nEnd, where at least nReach dots agree.
        x = nEnd;
    }
}

void RunsOfWordsPlain(const std::uint64_t* pWords, std::size_t nWords, int nReach,
                      std::vector<RowDifference::DotRun>& runs) {
    RunsOfWordsLoop(pWords, nWords, nReach, runs);
}

// The processor's popcount and leading-zero count instructions.
TINTARIUM_TARGET_AVX2 void RunsOfWordsAvx2(const std::uint64_t* pWords, std::size_t nWords,
                                           int nReach, std::vector<RowDifference::DotRun>& runs) {
    RunsOfWordsLoop(pWords, nWords, nReach, runs);
}

// The first nDots dots' mask of the byte holding dot nDots & ~7 (the high bits hold the dots).
std::uint8_t LastByteMask(std::size_t nDots) {
    // For example, nDots & 7 = 3 gives 0xFF << 5, cast to 0xE0. A multiple of 8 would give 0, so
    // CountSetBits calls it only for a partial byte.
    return static_cast<std::uint8_t>(0xFFu << (8 - (nDots & 7)));
}

std::uint64_t Load8(const std::uint8_t* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

} // namespace

namespace RowDifference {

std::uint64_t CountDifferentValues(const std::uint8_t* pA, const std::uint8_t* pB, std::size_t n) {
    return VectorVariants<&CountDifferentValuesLoop>::Run(pA, pB, n);
}

ShiftedWordsCount ChosenShiftedWordsCount() {
    // Returns the chosen function itself; CountDifferentShiftedWords makes the choice again on
    // each call.
    return Chosen<ShiftedWordsCount>(&CountDifferentShiftedWordsPlain,
                                     &CountDifferentShiftedWordsAvx2,
                                     &CountDifferentShiftedWordsAvx512);
}

std::uint64_t CountDifferentShiftedWords(const std::uint64_t* pA, const std::uint64_t* pB,
                                         std::size_t n, unsigned nShift) {
    return ChosenShiftedWordsCount()(pA, pB, n, nShift);
}

std::uint64_t SumValues(const std::uint8_t* p, std::size_t n) {
    return VectorVariants<&SumValuesLoop>::Run(p, n);
}

std::uint64_t CountSetBits(const std::uint8_t* p, std::size_t nDots) {
    const std::size_t nFull = nDots / 8;
    // Whole bytes are counted with the loop; the partial byte is masked so its padding bits do not
    // count.
    std::uint64_t nSet = VectorVariants<&CountSetBytesLoop>::Run(p, nFull);
    if (nDots & 7)
        nSet += static_cast<std::uint64_t>(
            std::popcount(static_cast<std::uint8_t>(p[nFull] & LastByteMask(nDots))));
    return nSet;
}

void FindDifferentValues(const std::uint8_t* pA, const std::uint8_t* pB, std::size_t n,
                         std::vector<int>& at) {
    std::size_t x = 0;
    // Equal runs of eight dots are passed over a word at a time.
    for (; x + 8 <= n; x += 8) {
        // Only a differing block of eight is examined dot by dot, so positions come out in
        // ascending order.
        if (Load8(pA + x) == Load8(pB + x)) continue;
        for (std::size_t i = x; i < x + 8; ++i)
            if (pA[i] != pB[i]) at.push_back(static_cast<int>(i));
    }
    for (; x < n; ++x)
        if (pA[x] != pB[x]) at.push_back(static_cast<int>(x));
}

void FindDifferentBits(const std::uint8_t* pA, const std::uint8_t* pB, std::size_t nDots,
                       std::vector<int>& at, std::uint64_t& nSetA, std::uint64_t& nSetB) {
    using Loop = void (*)(const std::uint8_t*, const std::uint8_t*, std::size_t, std::vector<int>&,
                          std::uint64_t&, std::uint64_t&);
    // Appends the differing dots in ascending order and adds each row's set dots to nSetA and
    // nSetB.
    Chosen<Loop>(&FindDifferentBitsPlain, &FindDifferentBitsAvx2)(pA, pB, nDots, at, nSetA, nSetB);
}

void FindDifferentRuns(const std::uint8_t* pA, const std::uint8_t* pB, std::size_t nDots,
                       int nReach, std::vector<std::uint64_t>& words, std::vector<DotRun>& runs,
                       std::uint64_t& nSetA, std::uint64_t& nSetB) {
    const std::size_t nWords = (nDots + 63) / 64;
    // Two blank words after the last: the alike starts of the last word look into the next.
    words.resize(nWords + 2);
    words[nWords] = words[nWords + 1] = 0;
    using Loop = void (*)(const std::uint8_t*, const std::uint8_t*, std::size_t, std::uint64_t*,
                          std::uint64_t&, std::uint64_t&);
    Chosen<Loop>(&DifferenceWordsPlain, &DifferenceWordsAvx2)(pA, pB, nDots, words.data(), nSetA,
                                                              nSetB);
    using RunsLoop = void (*)(const std::uint64_t*, std::size_t, int, std::vector<DotRun>&);
    // Runs are appended to those already in runs.
    Chosen<RunsLoop>(&RunsOfWordsPlain, &RunsOfWordsAvx2)(words.data(), nWords, nReach, runs);
}

void UnpackBits(const std::uint8_t* p, std::size_t nDots, std::uint8_t* pOut, std::uint8_t nSet) {
    // Each byte's eight dots at once, from a table of the 256 bytes.
    static const std::array<std::uint64_t, 256> spread = [] {
        std::array<std::uint64_t, 256> table{};
        for (unsigned b = 0; b < 256; ++b)
            for (unsigned i = 0; i < 8; ++i)
                if (b & (0x80u >> i)) table[b] |= std::uint64_t{1} << (8 * i);
        return table;
    }();
    const std::size_t nBytes = (nDots + 7) / 8;
    // Writes eight bytes for every byte read, so pOut must hold nDots rounded up to a multiple of
    // 8. Dots past nDots take the padding bits' values.
    for (std::size_t i = 0; i < nBytes; ++i) {
        // Bytes of 1 times nSet: no byte carries into the next.
        const std::uint64_t w = spread[p[i]] * nSet;
        std::memcpy(pOut + 8 * i, &w, 8);
    }
}

void FindInkedValues(const std::uint8_t* p, std::size_t nFrom, std::size_t nTo,
                     std::vector<int>& at) {
    // Any nonzero value counts as inked. Positions in [nFrom, nTo) are appended in ascending
    // order.
    for (std::size_t x = nFrom; x < nTo; ++x)
        if (p[x]) at.push_back(static_cast<int>(x));
}

void FindSetBits(const std::uint8_t* p, std::size_t nFrom, std::size_t nTo, std::vector<int>& at) {
    // Appends, in ascending order, each dot in [nFrom, nTo) for which BitAt reports a set bit.
    for (std::size_t x = nFrom; x < nTo; ++x)
        if (BitAt(p, x)) at.push_back(static_cast<int>(x));
}

} // namespace RowDifference
