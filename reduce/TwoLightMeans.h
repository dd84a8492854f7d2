#pragma once
// The pixels of a reduced composite whose primaries each have two lights, one where a dot has
// their ink or black and one where it has neither: from each pixel's weighted count of inked dots
// (lanes 0 to 2 of kFoldLanes sums a pixel, one a primary), the mean light over the pixel's area
// rounded half up, as AreaGrid::Mean gives it. Eight pixels a step from the AVX-512 level on where
// the sums are exact in doubles.
#include "reduce/AreaGrid.h"

#include <cstddef>
#include <cstdint>

// Writes nPixels red, green and blue bytes to pRgb; nNeither and nInked are the lights (0 to 255),
// each sum at most grid.Area().
void TwoLightMeans(const AreaGrid& grid, std::uint64_t nNeither, std::uint64_t nInked,
                   const std::uint64_t* pSums, std::size_t nPixels, std::uint8_t* pRgb);

// The same a byte at a time: TwoLightMeans below the AVX-512 level, and its reference.
void TwoLightMeansPlain(const AreaGrid& grid, std::uint64_t nNeither, std::uint64_t nInked,
                        const std::uint64_t* pSums, std::size_t nPixels, std::uint8_t* pRgb);
