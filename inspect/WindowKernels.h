#pragma once
// The loops that slide square windows over rows of dots, shared by the selection tallies and the
// frames' total-ink overlay: per-dot totals of a row's layers, column sums over the window's rows
// updated as rows come and go, and running sums across a row. Each runs over every dot it is
// given, so each is vectorised; those that gain from AVX2 have a build for it beside the one for
// the baseline, the one the vector level chooses.
#include <cstdint>

// pOut[x] = the sum over layers [0, nLayers) of ppRows[l][nOffset + x], for x in [0, n); 1 to 8
// layers, so that the sums fit.
void SumLayerRows(const std::uint8_t* const* ppRows, int nLayers, int nOffset, int n,
                  std::uint16_t* pOut);

// The largest over x in [0, n) of the sum over layers [0, nLayers) of ppRows[l][nOffset + x]
// (1 to 8 layers), 0 when n is 0: a row of dots none of whose totals can be over a limit needs
// no look at each.
std::uint32_t MaxLayerSum(const std::uint8_t* const* ppRows, int nLayers, int nOffset, int n);

// The largest of pA[0, n) into nMaxA (0 when n is 0) and the least of pB[0, n) into nMinB
// (UINT32_MAX when n is 0).
void MaxAndMin(const std::uint32_t* pA, const std::uint32_t* pB, int n, std::uint32_t& nMaxA,
               std::uint32_t& nMinB);

// pColumn[x] += pTotals[x] for x in [0, n).
void AddTotals(std::uint32_t* pColumn, const std::uint16_t* pTotals, int n);

// pColumn[x] -= pTotals[x] for x in [0, n).
void SubtractTotals(std::uint32_t* pColumn, const std::uint16_t* pTotals, int n);

// The column sums take out the totals in pSlot and take in those of pNew, which pSlot then keeps.
void ReplaceTotals(std::uint32_t* pColumn, std::uint16_t* pSlot, const std::uint16_t* pNew, int n);

// Running sums of the n column sums into pPrefix[1..n] (pPrefix[0] = 0), wrapping: a difference
// of two is exact while the sum between them fits in 32 bits.
void RunningSums(const std::uint32_t* pColumn, int n, std::uint32_t* pPrefix);

// The same for column sums held in 16 bits (wrapping), for windows whose sums fit in them.
void AddTotals(std::uint16_t* pColumn, const std::uint16_t* pTotals, int n);
void SubtractTotals(std::uint16_t* pColumn, const std::uint16_t* pTotals, int n);
void ReplaceTotals(std::uint16_t* pColumn, std::uint16_t* pSlot, const std::uint16_t* pNew, int n);
void RunningSums(const std::uint16_t* pColumn, int n, std::uint16_t* pPrefix);

// p[x] /= nStep for x in [0, n), each p[x] a multiple of nStep (2..255) of at most 8 x 255.
void DivideTotals(std::uint16_t* p, int n, unsigned nStep);

// The same for totals (at most 8 x 255) that may not be multiples of nStep: true when all were,
// and the codes are exact; false when one was not (the codes are then not to be used).
bool TotalsToCodes(std::uint16_t* p, int n, unsigned nStep);

// The multiplier that divides such totals by nStep: p / step = p x multiplier / 2^16 exactly, for
// p = k step the excess k r / 2^16 (r = step x multiplier - 2^16 < step) staying below 1 as
// k r < p <= 8 x 255.
inline std::uint32_t StepMultiplier(unsigned nStep) {
    return (65536u + nStep - 1) / nStep;
}

// pOut[x] = pIn[x] + pIn[x + 1] + ... + pIn[x + nSide - 1] for x in [0, n - nSide], in 16 bits
// (wrapping): the sums of runs of 2, 4, 8, ... built by pairs, and those of nSide's binary digits
// added up, each a vectorised pass without a chain from one lane to the next. pScratchA and
// pScratchB hold n entries each.
void RunSums(const std::uint16_t* pIn, int n, int nSide, std::uint16_t* pOut,
             std::uint16_t* pScratchA, std::uint16_t* pScratchB);

// The largest of the window sums pHigh[x] - pLow[x] (wrapping) for x in [0, n) into nMax (0 when
// n is 0) and how many are above nLimit into nAbove.
void WindowMaxAndAbove(const std::uint32_t* pHigh, const std::uint32_t* pLow, int n,
                       std::uint32_t nLimit, std::uint32_t& nMax, std::uint32_t& nAbove);

// The same for 16-bit window sums pSums[0, n).
void WindowMaxAndAbove(const std::uint16_t* pSums, int n, std::uint16_t nLimit, std::uint32_t& nMax,
                       std::uint32_t& nAbove);

// For windows of nSide columns (3 to 15, odd): the largest of the 16-bit window sums
// pColumn[x] + ... + pColumn[x + nSide - 1] for x in [0, n) and how many are above nLimit, in
// one pass; false, with nothing done, for other sides.
bool SmallWindowMaxAndAbove(const std::uint16_t* pColumn, int n, int nSide, std::uint16_t nLimit,
                            std::uint32_t& nMax, std::uint32_t& nAbove);
