#pragma once
// The across pass of drawing a level (FilterColumnSums) two pixels and two taps at a time, from
// the AVX2 vector level on: each pair of taps is one multiply-add of 16-bit column sums by signed
// 16-bit weights. The pixels come out exactly as FilterColumnSums gives them.
#include <cstddef>
#include <cstdint>
#include <vector>

// True from the AVX2 level on, where the paired pass is faster than FilterColumnSums.
bool PairedFilterPays();

// The taps' padded weights (nTaps per pixel for nPixels pixels, as FixedTaps::Padded makes them)
// laid out for the paired pass: per two pixels and two taps, the first pixel's two weights four
// times, then the second's; after the taps, each pixel's shift four times. A pixel within one
// texel (a weight of a whole kOne, which the multiply-add cannot hold) gets its weights halved
// and a shift of one. False, with paired left as it was, when such a pixel has an odd weight too
// (which taps that add up to at most kOne never have).
bool PairTapWeights(int nTaps, const std::uint16_t* pWeights, int nPixels,
                    std::vector<std::uint32_t>& paired);

// FilterColumnSums with the weights from PairTapWeights; pColumn must hold (start + nTaps + 2) x
// nChannels values for every pixel's start, as it reads 16 bytes a tap pair. Below the AVX2 level
// it runs its plain reference, a pixel and a channel at a time.
void FilterColumnSumsPaired(std::size_t nChannels, int nTaps, const std::uint16_t* pColumn,
                            const std::uint32_t* pStart, const std::uint32_t* pPaired,
                            const std::uint32_t* pInsideX, std::uint32_t nInsideY,
                            const std::uint32_t* pBackground, int nPixels, std::uint32_t* pOut);
