#pragma once
// Area taps in fixed point, for drawing a level of the overview into device pixels: per pixel
// along an axis, the texels of level k (texel i covering dots [i << k, (i + 1) << k) within
// [0, nDots)) it covers and their shares of its area in units of 1 / kOne. The shares are rounded
// from running totals, so that they add up to the pixel's inside share within one unit; the rest
// of kOne is the background's.
#include <cstddef>
#include <cstdint>
#include <vector>

struct FixedTaps {
    static constexpr std::uint32_t kOneBits = 15;
    static constexpr std::uint32_t kOne = 1u << kOneBits;

    std::vector<int> first;            // per pixel: first texel, or 0 when none
    std::vector<int> count;            // per pixel: number of texels
    std::vector<std::uint32_t> offset; // per pixel: where its weights start
    std::vector<std::uint16_t> weight; // shares, texel by texel
    std::vector<std::uint32_t> inside; // per pixel: its shares added up (at most kOne)

    // Keeps the vectors' memory from frame to frame.
    void Build(double dOrigin, double dScale, int nPixels, int nDots, int k);

    // The most texels a pixel of [p0, p1) covers.
    int MaxCount(int p0, int p1) const;
    // The lowest and highest texel the pixels [p0, p1) touch; false when they touch none.
    bool TexelRange(int p0, int p1, int& nLow, int& nHigh) const;
    // The taps of the pixels [p0, p1), nTaps (at least their MaxCount) per pixel, the missing ones
    // of weight 0, for loops of a fixed length: per pixel, start gets its first texel less nBase
    // (0 for a pixel that covers none) and weights nTaps weights.
    void Padded(int p0, int p1, int nTaps, int nBase, std::vector<std::uint32_t>& start,
                std::vector<std::uint16_t>& weights) const;
};

// The two passes of drawing a level with these taps, in fixed point.
//
// Down: one pixel row's texel rows weighted and added, for n values (texel channels) side by side:
// pOut[i] = (sum over t < nRows of pWeights[t] x pRows[t][i]) / 256, within a unit: a mean in 1/128
// of a level when the weights add up to kOne. pScratch holds n values for more than five rows.
void SumTexelRows(int nRows, const std::uint8_t* const* pRows, const std::uint16_t* pWeights,
                  std::size_t n, std::uint32_t* pScratch, std::uint16_t* pOut);

// Across: each of nPixels pixels from the column sums of the texels (nChannels = 3 or 4 values per
// texel, B, G, R first) at its nTaps padded taps (pStart, pWeights as FixedTaps::Padded makes
// them), the rest of its area (kOne x kOne less nInsideY x pInsideX[p]) the background (B, G, R),
// as 0xffRRGGBB. pColumn must hold one value more than the taps reach.
void FilterColumnSums(std::size_t nChannels, int nTaps, const std::uint16_t* pColumn,
                      const std::uint32_t* pStart, const std::uint16_t* pWeights,
                      const std::uint32_t* pInsideX, std::uint32_t nInsideY,
                      const std::uint32_t* pBackground, int nPixels, std::uint32_t* pOut);
