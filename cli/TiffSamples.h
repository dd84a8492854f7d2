#pragma once
// A separated TIFF's samples as the dots of .prn layers: the value each code becomes, and the
// samples of a row spread over the layers.
#include <cstdint>

// The dot value a layer gets for a sample: a code of the depth written keeps its read-back
// value, so that codes go back unchanged; other samples are taken at full scale (the largest
// code full ink) and brought into the range the depth written reads back (up to 240 at 4 bits)
// before the nearest code or the dither picks the code.
std::uint8_t DotValue(unsigned nSample, unsigned nSampleBits, unsigned nColorBit);

// Spreads the samples of nDots dots (nInks samples a dot, nBits bits each, the first in the high
// bits of the first byte) over the layers: the value of ink k of dot x goes to pDots[k][x], each
// sample through valueOf (the dot value of every code).
void UnpackSamples(const std::uint8_t* pSamples, unsigned nBits, unsigned nInks,
                   std::uint32_t nDots, const std::uint8_t* valueOf, std::uint8_t* const* pDots);
