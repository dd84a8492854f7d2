/*
 * Computes per-dot totals of up to eight layers, column sums that rows enter and leave, running
 * sums and sums of fixed-length runs along a row, and the largest window sum with a count of sums
 * above a limit, all over arrays the caller owns. Templates fixed on a layer count or window side
 * are picked by a switch on the runtime value, so each inner loop has a constant trip count.
 * RunningSums does whole blocks with SSE2 when the build has it and leaves the tail to a scalar
 * loop. Totals become codes by a multiply and a 16-bit shift instead of a division.
 */
#include "inspect/WindowKernels.h"

#include "platform/base/VectorVariants.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The layers' count known to the compiler, so that each dot's total is added up in registers and
// stored once.
template <int L>
TINTARIUM_INLINE_LOOP void SumLayersOf(const std::uint8_t* const* ppRows, int nOffset, int n,
                                       std::uint16_t* pOut) {
    const std::uint8_t* r[L];
    for (int l = 0; l < L; ++l)
        r[l] = ppRows[l] + nOffset;
    for (int x = 0; x < n; ++x) {
        // Starting from layer 0 saves one add; eight bytes of at most 255 sum to 2040, so the
        // 16-bit casts never wrap.
        std::uint16_t t = r[0][x];
        for (int l = 1; l < L; ++l)
            t = static_cast<std::uint16_t>(t + r[l][x]);
        pOut[x] = t;
    }
}

// The largest of the dots' totals over L layers.
template <int L>
TINTARIUM_INLINE_LOOP std::uint16_t MaxLayersOf(const std::uint8_t* const* ppRows, int nOffset,
                                                int n) {
    const std::uint8_t* r[L];
    for (int l = 0; l < L; ++l)
        r[l] = ppRows[l] + nOffset;
    // Starting at 0 makes an empty run return 0, and every total is at least 0.
    std::uint16_t m = 0;
    for (int x = 0; x < n; ++x) {
        std::uint16_t t = r[0][x];
        for (int l = 1; l < L; ++l)
            t = static_cast<std::uint16_t>(t + r[l][x]);
        m = std::max(m, t);
    }
    return m;
}

// The window's side known to the compiler, so that it adds the columns in registers, many
// windows to a vector.
template <int kSide>
TINTARIUM_INLINE_LOOP void FixedWindowMaxAndAbove(const std::uint16_t* pColumn, int n,
                                                  std::uint16_t nLimit, std::uint32_t& nMax,
                                                  std::uint32_t& nAbove) {
    std::uint16_t m = 0;
    std::uint32_t a = 0;
    // Counted in 16 bits, as wide as the sums, over blocks short enough for that.
    for (int nBlock = 0; nBlock < n; nBlock += 65535) {
        const int nEnd = std::min(n, nBlock + 65535);
        std::uint16_t nBlockAbove = 0;
        for (int x = nBlock; x < nEnd; ++x) {
            // Window x reads pColumn[x] to pColumn[x + kSide - 1], so the caller supplies n +
            // kSide - 1 column sums.
            std::uint16_t w = pColumn[x];
            for (int k = 1; k < kSide; ++k)
                w = static_cast<std::uint16_t>(w + pColumn[x + k]);
            m = std::max(m, w);
            // The comparison adds 1 for a window above the limit and 0 otherwise, with no branch.
            nBlockAbove = static_cast<std::uint16_t>(nBlockAbove + (w > nLimit));
        }
        a += nBlockAbove;
    }
    nMax = m;
    nAbove = a;
}

// The loops over every dot of a selection or a frame that gain from AVX2: each is vectorised in a
// build for the baseline and in one for AVX2, the one the vector level chooses.

TINTARIUM_INLINE_LOOP void MaxAndMinLoop(const std::uint32_t* pA, const std::uint32_t* pB, int n,
                                         std::uint32_t& nMaxA, std::uint32_t& nMinB) {
    std::uint32_t a = 0, b = UINT32_MAX;
    for (int x = 0; x < n; ++x) {
        a = std::max(a, pA[x]);
        b = std::min(b, pB[x]);
    }
    nMaxA = a;
    nMinB = b;
}

TINTARIUM_INLINE_LOOP void AddTotalsWideLoop(std::uint32_t* pColumn, const std::uint16_t* pT,
                                             int n) {
    for (int x = 0; x < n; ++x)
        pColumn[x] += pT[x];
}

TINTARIUM_INLINE_LOOP void SubtractTotalsWideLoop(std::uint32_t* pColumn, const std::uint16_t* pT,
                                                  int n) {
    for (int x = 0; x < n; ++x)
        pColumn[x] -= pT[x];
}

TINTARIUM_INLINE_LOOP void AddTotalsNarrowLoop(std::uint16_t* pColumn, const std::uint16_t* pT,
                                               int n) {
    // The add is done in int after promotion and cast back, so the narrow sums wrap modulo 2^16.
    for (int x = 0; x < n; ++x)
        pColumn[x] = static_cast<std::uint16_t>(pColumn[x] + pT[x]);
}

TINTARIUM_INLINE_LOOP void SubtractTotalsNarrowLoop(std::uint16_t* pColumn, const std::uint16_t* pT,
                                                    int n) {
    for (int x = 0; x < n; ++x)
        pColumn[x] = static_cast<std::uint16_t>(pColumn[x] - pT[x]);
}

TINTARIUM_INLINE_LOOP void ReplaceTotalsNarrowLoop(std::uint16_t* pColumn, std::uint16_t* pSlot,
                                                   const std::uint16_t* pNew, int n) {
    for (int x = 0; x < n; ++x) {
        // The column is updated before the slot is overwritten; the other order would take out the
        // new total instead of the old one.
        pColumn[x] = static_cast<std::uint16_t>(pColumn[x] + pNew[x] - pSlot[x]);
        pSlot[x] = pNew[x];
    }
}

TINTARIUM_INLINE_LOOP void DivideTotalsLoop(std::uint16_t* p, int n, unsigned nStep) {
    // Step 1 gives 65536, and p x 65536 >> 16 is p itself. For step 3 the multiplier is 21846, and
    // 2040 x 21846 >> 16 = 680 = 2040 / 3.
    const std::uint32_t nMultiplier = StepMultiplier(nStep);
    for (int x = 0; x < n; ++x)
        p[x] = static_cast<std::uint16_t>((std::uint32_t{p[x]} * nMultiplier) >> 16);
}

TINTARIUM_INLINE_LOOP bool TotalsToCodesLoop(std::uint16_t* p, int n, unsigned nStep) {
    const std::uint32_t nMultiplier = StepMultiplier(nStep);
    std::uint16_t nOff = 0;
    for (int x = 0; x < n; ++x) {
        const auto nCodes = static_cast<std::uint16_t>((std::uint32_t{p[x]} * nMultiplier) >> 16);
        // Both sides stay within a few units of p, which is at most 2040, so a non-multiple leaves
        // a nonzero difference even after the 16-bit cast. For step 3 and p = 4, the quotient is 1
        // and 1 x 3 - 4 wraps to 0xFFFF.
        nOff |= static_cast<std::uint16_t>(nCodes * nStep - p[x]);
        // The quotient is stored even when the total is not a multiple, so p is overwritten either
        // way.
        p[x] = nCodes;
    }
    return nOff == 0;
}

TINTARIUM_INLINE_LOOP void WideWindowMaxAndAboveLoop(const std::uint32_t* pHigh,
                                                     const std::uint32_t* pLow, int n,
                                                     std::uint32_t nLimit, std::uint32_t& nMax,
                                                     std::uint32_t& nAbove) {
    std::uint32_t m = 0, a = 0;
    for (int i = 0; i < n; ++i) {
        const std::uint32_t s = pHigh[i] - pLow[i];
        m = std::max(m, s);
        a += s > nLimit;
    }
    nMax = m;
    nAbove = a;
}

TINTARIUM_INLINE_LOOP void NarrowWindowMaxAndAboveLoop(const std::uint16_t* pSums, int n,
                                                       std::uint16_t nLimit, std::uint32_t& nMax,
                                                       std::uint32_t& nAbove) {
    std::uint16_t m = 0;
    std::uint32_t a = 0;
    for (int i = 0; i < n; ++i) {
        m = std::max(m, pSums[i]);
        a += pSums[i] > nLimit;
    }
    nMax = m;
    nAbove = a;
}

// pOut[x] = p[x] + p[x + nDistance] for x in [0, n).
void PairSums(const std::uint16_t* p, int nDistance, int n, std::uint16_t* pOut) {
    // p is read up to p[n + nDistance - 1].
    const std::uint16_t* q = p + nDistance;
    for (int x = 0; x < n; ++x)
        pOut[x] = static_cast<std::uint16_t>(p[x] + q[x]);
}

// pOut[x] += p[x] for x in [0, n).
void AddRun(const std::uint16_t* p, int n, std::uint16_t* pOut) {
    for (int x = 0; x < n; ++x)
        pOut[x] = static_cast<std::uint16_t>(pOut[x] + p[x]);
}

} // namespace

void SumLayerRows(const std::uint8_t* const* ppRows, int nLayers, int nOffset, int n,
                  std::uint16_t* pOut) {
    // Any count outside 1 to 7 reaches the eight-layer build.
    switch (nLayers) {
    case 1:
        return SumLayersOf<1>(ppRows, nOffset, n, pOut);
    case 2:
        return SumLayersOf<2>(ppRows, nOffset, n, pOut);
    case 3:
        return SumLayersOf<3>(ppRows, nOffset, n, pOut);
    case 4:
        return SumLayersOf<4>(ppRows, nOffset, n, pOut);
    case 5:
        return SumLayersOf<5>(ppRows, nOffset, n, pOut);
    case 6:
        return SumLayersOf<6>(ppRows, nOffset, n, pOut);
    case 7:
        return SumLayersOf<7>(ppRows, nOffset, n, pOut);
    default:
        return SumLayersOf<8>(ppRows, nOffset, n, pOut);
    }
}

std::uint32_t MaxLayerSum(const std::uint8_t* const* ppRows, int nLayers, int nOffset, int n) {
    switch (nLayers) {
    case 1:
        return MaxLayersOf<1>(ppRows, nOffset, n);
    case 2:
        return MaxLayersOf<2>(ppRows, nOffset, n);
    case 3:
        return MaxLayersOf<3>(ppRows, nOffset, n);
    case 4:
        return MaxLayersOf<4>(ppRows, nOffset, n);
    case 5:
        return MaxLayersOf<5>(ppRows, nOffset, n);
    case 6:
        return MaxLayersOf<6>(ppRows, nOffset, n);
    case 7:
        return MaxLayersOf<7>(ppRows, nOffset, n);
    default:
        return MaxLayersOf<8>(ppRows, nOffset, n);
    }
}

void MaxAndMin(const std::uint32_t* pA, const std::uint32_t* pB, int n, std::uint32_t& nMaxA,
               std::uint32_t& nMinB) {
    VectorVariants<&MaxAndMinLoop>::Run(pA, pB, n, nMaxA, nMinB);
}

void AddTotals(std::uint32_t* pColumn, const std::uint16_t* pT, int n) {
    VectorVariants<&AddTotalsWideLoop>::Run(pColumn, pT, n);
}

void ReplaceTotals(std::uint32_t* pColumn, std::uint16_t* pSlot, const std::uint16_t* pNew, int n) {
    for (int x = 0; x < n; ++x) {
        // pNew is widened, and subtracting pSlot wraps when the old total is larger; adding the
        // wrapped difference still gives the exact sum modulo 2^32. For example, column 10, slot 7
        // and new 3 give 10 + (2^32 - 4), which wraps to 6.
        pColumn[x] += static_cast<std::uint32_t>(pNew[x]) - pSlot[x];
        // The slot keeps the new total only after the column has used the old one.
        pSlot[x] = pNew[x];
    }
}

void SubtractTotals(std::uint32_t* pColumn, const std::uint16_t* pT, int n) {
    VectorVariants<&SubtractTotalsWideLoop>::Run(pColumn, pT, n);
}

void RunningSums(const std::uint32_t* pColumn, int n, std::uint32_t* pPrefix) {
    // With a leading 0, pPrefix[b] - pPrefix[a] is the sum of columns [a, b), including windows
    // that start at column 0.
    pPrefix[0] = 0;
    std::uint32_t nRun = 0;
    int x = 0;
#if defined(__SSE2__)
    // Four sums at a time: each lane adds the lanes before it, then the run so far.
    __m128i carry = _mm_setzero_si128();
    for (; x + 4 <= n; x += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pColumn + x));
        // Shifting by one lane and adding, then by two lanes, turns a, b, c, d into a, a+b, a+b+c,
        // a+b+c+d. For example, 1, 2, 3, 4 becomes 1, 3, 6, 10.
        v = _mm_add_epi32(v, _mm_slli_si128(v, 4));
        v = _mm_add_epi32(v, _mm_slli_si128(v, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pPrefix + 1 + x), _mm_add_epi32(v, carry));
        // The run goes on by these four's total: one add a step waits on the step before.
        carry = _mm_add_epi32(carry, _mm_shuffle_epi32(v, 0xFF));
    }
    // When no block ran, carry is still zero and the scalar loop starts from 0. Without SSE2, nRun
    // stays 0 and that loop does every column.
    nRun = static_cast<std::uint32_t>(_mm_cvtsi128_si32(carry));
#endif
    for (; x < n; ++x)
        pPrefix[x + 1] = nRun += pColumn[x];
}

void AddTotals(std::uint16_t* pColumn, const std::uint16_t* pT, int n) {
    VectorVariants<&AddTotalsNarrowLoop>::Run(pColumn, pT, n);
}

void SubtractTotals(std::uint16_t* pColumn, const std::uint16_t* pT, int n) {
    VectorVariants<&SubtractTotalsNarrowLoop>::Run(pColumn, pT, n);
}

void ReplaceTotals(std::uint16_t* pColumn, std::uint16_t* pSlot, const std::uint16_t* pNew, int n) {
    VectorVariants<&ReplaceTotalsNarrowLoop>::Run(pColumn, pSlot, pNew, n);
}

void DivideTotals(std::uint16_t* p, int n, unsigned nStep) {
    VectorVariants<&DivideTotalsLoop>::Run(p, n, nStep);
}

bool TotalsToCodes(std::uint16_t* p, int n, unsigned nStep) {
    return VectorVariants<&TotalsToCodesLoop>::Run(p, n, nStep);
}

void RunningSums(const std::uint16_t* pColumn, int n, std::uint16_t* pPrefix) {
    pPrefix[0] = 0;
    std::uint16_t nRun = 0;
    int x = 0;
#if defined(__SSE2__)
    // Eight sums at a time: each lane adds the lanes before it, then the run so far.
    __m128i carry = _mm_setzero_si128();
    for (; x + 8 <= n; x += 8) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pColumn + x));
        // Shifts of one, two and four lanes give each of the eight lanes the sum of itself and all
        // lanes below it.
        v = _mm_add_epi16(v, _mm_slli_si128(v, 2));
        v = _mm_add_epi16(v, _mm_slli_si128(v, 4));
        v = _mm_add_epi16(v, _mm_slli_si128(v, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pPrefix + 1 + x), _mm_add_epi16(v, carry));
        // The run goes on by these eight's total, spread to every lane apart from the run, so
        // that one add a step is all that waits on the step before.
        const __m128i last = _mm_shufflehi_epi16(v, 0xFF);
        carry = _mm_add_epi16(carry, _mm_unpackhi_epi64(last, last));
    }
    // Lane 0 of carry is the run so far, zero when no block ran.
    nRun = static_cast<std::uint16_t>(_mm_extract_epi16(carry, 0));
#endif
    for (; x < n; ++x)
        pPrefix[x + 1] = nRun = static_cast<std::uint16_t>(nRun + pColumn[x]);
}

void RunSums(const std::uint16_t* pIn, int n, int nSide, std::uint16_t* pOut,
             std::uint16_t* pScratchA, std::uint16_t* pScratchB) {
    // There are nOut window positions; when nSide exceeds n, or nSide is not positive, the early
    // return leaves pOut untouched.
    const int nOut = n - nSide + 1;
    if (nOut <= 0 || nSide <= 0) return;
    // pRun[x] holds the sum of nRun entries from x, for x in [0, n - nRun]; the binary digits
    // of nSide taken so far cover nOffset entries of each window.
    const std::uint16_t* pRun = pIn;
    int nRun = 1, nOffset = 0;
    bool bFirst = true;
    std::uint16_t* pNext = pScratchA;
    for (;;) {
        // Binary digits are taken from low to high, so nOffset + nRun never exceeds nSide. The
        // read at pRun + nOffset + nOut - 1 therefore stays within the n - nRun + 1 valid run
        // sums.
        if (nSide & nRun) {
            if (bFirst)
                std::copy(pRun + nOffset, pRun + nOffset + nOut, pOut);
            else
                AddRun(pRun + nOffset, nOut, pOut);
            bFirst = false;
            nOffset += nRun;
        }
        // The loop stops once no higher digit of nSide is left, so no run is built longer than the
        // top digit.
        if (nSide < 2 * nRun) break;
        // Runs of 2 nRun have n - 2 nRun + 1 valid starts. pIn is never written, and reading and
        // writing always use different buffers. For nSide = 5: pOut first takes pIn; runs of 2 go
        // into pScratchA and runs of 4 into pScratchB; runs of 4 offset by 1 are then added,
        // giving 1 + 4 = 5 entries per window.
        PairSums(pRun, nRun, n - 2 * nRun + 1, pNext);
        pRun = pNext;
        pNext = pNext == pScratchA ? pScratchB : pScratchA;
        nRun *= 2;
    }
}

bool SmallWindowMaxAndAbove(const std::uint16_t* pColumn, int n, int nSide, std::uint16_t nLimit,
                            std::uint32_t& nMax, std::uint32_t& nAbove) {
    // Only odd sides from 3 to 15 have builds with a fixed side; any other side returns false and
    // leaves nMax and nAbove unset.
    switch (nSide) {
    case 3:
        FixedWindowMaxAndAbove<3>(pColumn, n, nLimit, nMax, nAbove);
        return true;
    case 5:
        FixedWindowMaxAndAbove<5>(pColumn, n, nLimit, nMax, nAbove);
        return true;
    case 7:
        FixedWindowMaxAndAbove<7>(pColumn, n, nLimit, nMax, nAbove);
        return true;
    case 9:
        FixedWindowMaxAndAbove<9>(pColumn, n, nLimit, nMax, nAbove);
        return true;
    case 11:
        FixedWindowMaxAndAbove<11>(pColumn, n, nLimit, nMax, nAbove);
        return true;
    case 13:
        FixedWindowMaxAndAbove<13>(pColumn, n, nLimit, nMax, nAbove);
        return true;
    case 15:
        FixedWindowMaxAndAbove<15>(pColumn, n, nLimit, nMax, nAbove);
        return true;
    default:
        return false;
    }
}

void WindowMaxAndAbove(const std::uint32_t* pHigh, const std::uint32_t* pLow, int n,
                       std::uint32_t nLimit, std::uint32_t& nMax, std::uint32_t& nAbove) {
    VectorVariants<&WideWindowMaxAndAboveLoop>::Run(pHigh, pLow, n, nLimit, nMax, nAbove);
}

void WindowMaxAndAbove(const std::uint16_t* pSums, int n, std::uint16_t nLimit, std::uint32_t& nMax,
                       std::uint32_t& nAbove) {
    VectorVariants<&NarrowWindowMaxAndAboveLoop>::Run(pSums, n, nLimit, nMax, nAbove);
}
