/*
 * Builds, per screen pixel along one axis, the texels of an overview level that the pixel covers
 * and their area weights in fixed point, then uses those weights in the two passes that draw the
 * level. Build fills five parallel per-pixel vectors, and MaxCount, TexelRange and Padded read
 * them to lay out tap arrays of one fixed length for a span of pixels. SumTexelRows adds a pixel
 * row's texel rows into 16-bit column sums in 1/128 of a level. FilterColumnSums then weights
 * those sums across, fills the rest of each pixel's area with the background, and shifts the total
 * down to bytes.
 */
#include "inspect/FixedTaps.h"

#include "platform/base/VectorVariants.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void FixedTaps::Build(double dOrigin, double dScale, int nPixels, int nDots, int k) {
    // A negative pixel count gives empty vectors, and assign keeps the memory from earlier builds.
    const std::size_t n = static_cast<std::size_t>(std::max(nPixels, 0));
    first.assign(n, 0);
    count.assign(n, 0);
    offset.assign(n, 0);
    inside.assign(n, 0);
    weight.clear();
    const double dSide = static_cast<double>(std::int64_t{1} << k);
    for (std::size_t p = 0; p < n; ++p) {
        // The offset is set before the skip below, so a pixel outside the dots has count 0 and the
        // same offset as the next pixel.
        offset[p] = static_cast<std::uint32_t>(weight.size());
        // Pixel p covers dots [a, b): with dOrigin 10 and dScale 0.25, pixel 1 covers [14, 18).
        const double a = dOrigin + static_cast<double>(p) / dScale;
        const double b = dOrigin + static_cast<double>(p + 1) / dScale;
        const double ca = std::max(a, 0.0);
        const double cb = std::min(b, static_cast<double>(nDots));
        // A pixel wholly outside [0, nDots) keeps first, count and inside at 0, so
        // FilterColumnSums gives it all to the background.
        if (cb <= ca) continue;
        const int i0 = static_cast<int>(std::floor(ca / dSide));
        // One less than the ceiling is the texel holding the last covered dot; the max keeps the
        // range from being empty.
        const int i1 = std::max(i0, static_cast<int>(std::ceil(cb / dSide)) - 1);
        double dCovered = 0;
        std::uint32_t nSoFar = 0;
        for (int i = i0; i <= i1; ++i) {
            const double ta = std::max(ca, i * dSide);
            const double tb = std::min(cb, (i + 1) * dSide);
            // Shares are of the whole pixel b - a, not of its clipped part, so a pixel cut by an
            // edge adds up to less than one.
            dCovered += std::max(0.0, tb - ta) / (b - a);
            // Rounding the running total rather than each share keeps the sum within a unit.
            // Example: with 2-dot texels, a pixel over [0, 4) of a 3-dot axis gets 16384 for texel
            // 0, then 0.75 → 24576, so 8192 for texel 1; 8192 is left to the background.
            const auto nUpTo = static_cast<std::uint32_t>(
                std::min<double>(kOne, std::floor(dCovered * kOne + 0.5)));
            weight.push_back(static_cast<std::uint16_t>(std::max(nUpTo, nSoFar) - nSoFar));
            nSoFar = std::max(nUpTo, nSoFar);
        }
        first[p] = i0;
        count[p] = i1 - i0 + 1;
        // This is the sum of the pixel's weights, capped at kOne.
        inside[p] = nSoFar;
    }
}

int FixedTaps::MaxCount(int p0, int p1) const {
    int nMost = 0;
    // The range is clamped to the built pixels; an empty range gives 0.
    for (int p = std::max(p0, 0); p < std::min<int>(p1, static_cast<int>(count.size())); ++p)
        nMost = std::max(nMost, count[static_cast<std::size_t>(p)]);
    return nMost;
}

bool FixedTaps::TexelRange(int p0, int p1, int& nLow, int& nHigh) const {
    bool bAny = false;
    for (int p = std::max(p0, 0); p < std::min<int>(p1, static_cast<int>(count.size())); ++p) {
        const std::size_t i = static_cast<std::size_t>(p);
        // Pixels that cover nothing are skipped, so their first of 0 cannot pull nLow down; on
        // false, nLow and nHigh are left as they were.
        if (count[i] == 0) continue;
        nLow = bAny ? std::min(nLow, first[i]) : first[i];
        nHigh = bAny ? std::max(nHigh, first[i] + count[i] - 1) : first[i] + count[i] - 1;
        bAny = true;
    }
    return bAny;
}

void FixedTaps::Padded(int p0, int p1, int nTaps, int nBase, std::vector<std::uint32_t>& start,
                       std::vector<std::uint16_t>& weights) const {
    const std::size_t n = static_cast<std::size_t>(std::max(p1 - p0, 0));
    const std::size_t nPer = static_cast<std::size_t>(std::max(nTaps, 0));
    start.assign(n, 0);
    // Zero-filled, so taps past a pixel's count weigh 0, and a pixel that covers nothing gets
    // start 0 and all-zero weights.
    weights.assign(n * nPer, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t p = static_cast<std::size_t>(p0) + i;
        // count is indexed without clamping, so [p0, p1) must lie within the pixels that were
        // built.
        if (count[p] == 0) continue;
        // nBase must not exceed any covered pixel's first texel, such as the nLow of TexelRange
        // over the same pixels.
        start[i] = static_cast<std::uint32_t>(first[p] - nBase);
        std::copy_n(weight.begin() + offset[p], count[p], weights.begin() + i * nPer);
    }
}

namespace {

// Column sums keep 1/128 of a level: kOne-weighted sums shifted down by this many bits.
constexpr unsigned kColumnShift = FixedTaps::kOneBits - 7;
// A pixel's sum is then in units of 1 / 2^kPixelShift of a level.
constexpr unsigned kPixelShift = FixedTaps::kOneBits + 7;

// When the weights add up to kOne the sum stays below 2^16: a row of 255s gives 255 × 32768 / 256
// = 32640. Example: a value of 200 on two rows weighted 16384 each gives 1 + 12800 + 12800 =
// 25601, about 200 × 128.
template <int T>
TINTARIUM_INLINE_LOOP void SumRowsOf(const std::uint8_t* const* pRows,
                                     const std::uint16_t* pWeights, std::size_t n,
                                     std::uint16_t* pOut) {
    // Each product of a value v (as v x 256) and a weight w keeps its high 16 bits, v x w / 256,
    // short by less than a unit per tap, which the half unit per tap added first centres:
    // sixteen such lanes to a vector.
    constexpr std::uint16_t kHalf = T / 2;
    std::uint16_t w[T];
    const std::uint8_t* r[T];
    for (int t = 0; t < T; ++t)
        w[t] = pWeights[t], r[t] = pRows[t];
    for (std::size_t i = 0; i < n; ++i) {
        std::uint16_t s = kHalf;
        for (int t = 0; t < T; ++t) {
            const std::uint16_t v = static_cast<std::uint16_t>(r[t][i] << 8);
            s = static_cast<std::uint16_t>(s + ((std::uint32_t{v} * w[t]) >> 16));
        }
        pOut[i] = s;
    }
}

// A vector of four 32-bit lanes: B, G, R and one unused.
using Lanes = std::uint32_t __attribute__((vector_size(16)));
using Lanes16 = std::uint16_t __attribute__((vector_size(8)));

// T is the tap count known at compile time, or 0 to use nTaps. A column sum (1/128 of a level)
// times a weight (1/kOne) is in units of 2^-22, which is kPixelShift.
template <std::size_t C, int T>
TINTARIUM_INLINE_LOOP void FilterOf(int nTaps, const std::uint16_t* pColumn,
                                    const std::uint32_t* pStart, const std::uint16_t* pWeights,
                                    const std::uint32_t* pInsideX, std::uint32_t nInsideY,
                                    const std::uint32_t* pBg, int nPixels, std::uint32_t* pOut) {
    constexpr std::uint64_t kOneSquared = std::uint64_t{FixedTaps::kOne} * FixedTaps::kOne;
    constexpr std::uint32_t kHalf = 1u << (kPixelShift - 1);
    const int nPer = T > 0 ? T : nTaps;
    for (int p = 0; p < nPixels; ++p) {
        // Starting at half an output unit makes the final shift round to nearest.
        Lanes sum = {kHalf, kHalf, kHalf, 0};
        const std::uint64_t nInside = std::uint64_t{nInsideY} * pInsideX[p];
        if (nInside != kOneSquared) {
            // The background's share, in the pixel's units.
            const std::uint64_t nBgShare = (kOneSquared - nInside) >> kColumnShift;
            // kOneSquared is 2^30 units, and the shift by kColumnShift (8) brings it to 2^22, so a
            // background level of 255 over the whole pixel adds 255 × 2^22.
            sum += Lanes{static_cast<std::uint32_t>(pBg[0] * nBgShare),
                         static_cast<std::uint32_t>(pBg[1] * nBgShare),
                         static_cast<std::uint32_t>(pBg[2] * nBgShare), 0};
        }
        const std::uint16_t* pW = pWeights + static_cast<std::size_t>(p) * nPer;
        // pStart counts texels, and each texel holds C values.
        const std::uint16_t* pC = pColumn + static_cast<std::size_t>(pStart[p]) * C;
        for (int t = 0; t < nPer; ++t) {
            Lanes16 v16;
            // Four 16-bit values are copied whatever C is: for C = 3 the fourth belongs to the
            // next texel and lands in the unused lane.
            std::memcpy(&v16, pC + static_cast<std::size_t>(t) * C, sizeof v16);
            sum += __builtin_convertvector(v16, Lanes) * static_cast<std::uint32_t>(pW[t]);
        }
        // Lanes 2, 1 and 0 are R, G and B.
        pOut[p] = 0xff000000u | ((sum[2] >> kPixelShift) << 16) | ((sum[1] >> kPixelShift) << 8) |
                  (sum[0] >> kPixelShift);
    }
}

template <std::size_t C>
TINTARIUM_INLINE_LOOP void FilterC(int nTaps, const std::uint16_t* pColumn,
                                   const std::uint32_t* pStart, const std::uint16_t* pWeights,
                                   const std::uint32_t* pInsideX, std::uint32_t nInsideY,
                                   const std::uint32_t* pBg, int nPixels, std::uint32_t* pOut) {
    // Loops of a known length for the usual counts of taps.
    switch (nTaps) {
    case 1:
        return FilterOf<C, 1>(1, pColumn, pStart, pWeights, pInsideX, nInsideY, pBg, nPixels, pOut);
    case 2:
        return FilterOf<C, 2>(2, pColumn, pStart, pWeights, pInsideX, nInsideY, pBg, nPixels, pOut);
    case 3:
        return FilterOf<C, 3>(3, pColumn, pStart, pWeights, pInsideX, nInsideY, pBg, nPixels, pOut);
    case 4:
        return FilterOf<C, 4>(4, pColumn, pStart, pWeights, pInsideX, nInsideY, pBg, nPixels, pOut);
    case 5:
        return FilterOf<C, 5>(5, pColumn, pStart, pWeights, pInsideX, nInsideY, pBg, nPixels, pOut);
    // Other counts, including more than five, loop nTaps times at run time.
    default:
        return FilterOf<C, 0>(nTaps, pColumn, pStart, pWeights, pInsideX, nInsideY, pBg, nPixels,
                              pOut);
    }
}

TINTARIUM_INLINE_LOOP void SumTexelRowsLoop(int nRows, const std::uint8_t* const* pRows,
                                            const std::uint16_t* pWeights, std::size_t n,
                                            std::uint32_t* pScratch, std::uint16_t* pOut) {
    switch (nRows) {
    case 1:
        return SumRowsOf<1>(pRows, pWeights, n, pOut);
    case 2:
        return SumRowsOf<2>(pRows, pWeights, n, pOut);
    case 3:
        return SumRowsOf<3>(pRows, pWeights, n, pOut);
    case 4:
        return SumRowsOf<4>(pRows, pWeights, n, pOut);
    case 5:
        return SumRowsOf<5>(pRows, pWeights, n, pOut);
    default:
        break;
    }
    // With no rows, every column sum is 0.
    if (nRows <= 0) {
        std::fill(pOut, pOut + n, std::uint16_t{0});
        return;
    }
    // For more than five rows, 32-bit sums start at half a unit of the shift (128) and are shifted
    // once at the end, so the total is rounded once rather than per tap.
    std::fill(pScratch, pScratch + n, 1u << (kColumnShift - 1));
    for (int t = 0; t < nRows; ++t) {
        const std::uint32_t w = pWeights[t];
        const std::uint8_t* pRow = pRows[t];
        for (std::size_t i = 0; i < n; ++i)
            pScratch[i] += w * pRow[i];
    }
    for (std::size_t i = 0; i < n; ++i)
        pOut[i] = static_cast<std::uint16_t>(pScratch[i] >> kColumnShift);
}

} // namespace

// The down pass is built for the baseline and for AVX2, the one the vector level chooses. The
// across pass is built for the baseline only: from the AVX2 level on the paired pass takes its
// place.
void SumTexelRows(int nRows, const std::uint8_t* const* pRows, const std::uint16_t* pWeights,
                  std::size_t n, std::uint32_t* pScratch, std::uint16_t* pOut) {
    VectorVariants<&SumTexelRowsLoop>::Run(nRows, pRows, pWeights, n, pScratch, pOut);
}

void FilterColumnSums(std::size_t nChannels, int nTaps, const std::uint16_t* pColumn,
                      const std::uint32_t* pStart, const std::uint16_t* pWeights,
                      const std::uint32_t* pInsideX, std::uint32_t nInsideY,
                      const std::uint32_t* pBackground, int nPixels, std::uint32_t* pOut) {
    // Any count other than 3 is taken as 4 values per texel.
    if (nChannels == 3)
        FilterC<3>(nTaps, pColumn, pStart, pWeights, pInsideX, nInsideY, pBackground, nPixels,
                   pOut);
    else
        FilterC<4>(nTaps, pColumn, pStart, pWeights, pInsideX, nInsideY, pBackground, nPixels,
                   pOut);
}
