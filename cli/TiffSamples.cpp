/*
 * Turns separated TIFF samples back into .prn dot values. DotValue gives the value for one code,
 * and UnpackSamples walks a row's interleaved, packed samples through a caller-built table of such
 * values into per-layer rows.
 */
#include "cli/TiffSamples.h"

#include "reduce/Dither.h"

#include <cmath>

std::uint8_t DotValue(unsigned nSample, unsigned nSampleBits, unsigned nColorBit) {
    const unsigned nMaxCode = (1u << nSampleBits) - 1;
    if (nSampleBits == nColorBit)
        return static_cast<std::uint8_t>(nSample * ReadBackStep(nColorBit));
    // Other depths are normalised to 0..1, so that their largest code is full ink, then rounded
    // into the written depth's read-back range.
    const double dFull = nSample / double(nMaxCode); // 0 .. 1
    return static_cast<std::uint8_t>(std::lround(dFull * ReadBackMax(nColorBit)));
}

namespace {

template <unsigned kBits>
void UnpackPacked(const std::uint8_t* pSamples, unsigned nInks, std::uint32_t nDots,
                  const std::uint8_t* valueOf, std::uint8_t* const* pDots) {
    constexpr unsigned kPerByte = 8 / kBits;
    constexpr unsigned kMask = (1u << kBits) - 1;
    unsigned nByte = 0;
    unsigned nLeft = 0;
    for (std::uint32_t x = 0; x < nDots; ++x)
        for (unsigned k = 0; k < nInks; ++k) {
            // A new byte is fetched only when the last one is used up, so samples run across dots.
            // At 2 bits with three inks, dot 1's first sample lies in the low bits of byte 0.
            if (nLeft == 0) {
                nByte = *pSamples++;
                nLeft = kPerByte;
            }
            --nLeft;
            pDots[k][x] = valueOf[(nByte >> (kBits * nLeft)) & kMask];
        }
}

} // namespace

void UnpackSamples(const std::uint8_t* pSamples, unsigned nBits, unsigned nInks,
                   std::uint32_t nDots, const std::uint8_t* valueOf, std::uint8_t* const* pDots) {
    switch (nBits) {
    case 1:
        return UnpackPacked<1>(pSamples, nInks, nDots, valueOf, pDots);
    case 2:
        return UnpackPacked<2>(pSamples, nInks, nDots, valueOf, pDots);
    case 4:
        return UnpackPacked<4>(pSamples, nInks, nDots, valueOf, pDots);
    default:
        return UnpackPacked<8>(pSamples, nInks, nDots, valueOf, pDots);
    }
}
