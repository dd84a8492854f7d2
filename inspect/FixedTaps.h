#pragma once
// Area taps in fixed point, for drawing a level of the overview into device pixels: per pixel
// along an axis, the texels of level k (texel i covering dots [i << k, (i + 1) << k) within
// [0, nDots)) it covers and their shares of its area in units of 1 / kOne. The shares are rounded
// from running totals, so that they add up to the pixel's inside share within one unit; the rest
// of kOne is the background's.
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
    int nLowest = 0;                   // the range of texels any pixel touches
    int nHighest = -1;

    // Keeps the vectors' memory from frame to frame.
    void Build(double dOrigin, double dScale, int nPixels, int nDots, int k);

    // The most texels a pixel covers.
    int MaxCount() const;
    // The same taps, nTaps (at least MaxCount()) per pixel, the missing ones of weight 0, for
    // loops of a fixed length: per pixel, pStart gets its first texel less nLowest and pWeights
    // nTaps weights. The texels read reach up to nHighest - nLowest + nTaps.
    void Padded(int nTaps, std::vector<std::uint32_t>& start,
                std::vector<std::uint16_t>& weights) const;
};
