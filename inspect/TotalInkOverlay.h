#pragma once
// The total-ink overlay: marks dots (or screen pixels) whose total ink over the sampling window is
// above the limit, blended toward the overlay colour the more, the further over the limit.
#include "inspect/InkOrder.h"

#include <cstdint>

struct OverlaySettings {
    bool bEnabled = false;
    int nLimitPercent = 300; // 1 .. 100 x the number of layers
    int nWindow = 1;         // odd, 1 .. 101 dots square
    Rgb8 colour{255, 0, 0};
    // The rest of the picture shown greyed and lightened, so that marks stand out whatever the
    // content's own colours.
    bool bDimUnmarked = false;

    // 1 x 1 for 8-bit files, 11 x 11 for halftones, whose single dots say nothing of coverage.
    static int DefaultWindow(unsigned nColorBit) { return nColorBit >= 8 ? 1 : 11; }
};

class TotalInkOverlay {
public:
    // nPlates visible plates whose full dot has the value nFullValue.
    TotalInkOverlay(const OverlaySettings& settings, int nPlates, unsigned nFullValue);

    // False when nothing can be over the limit (overlay off, no plates, limit at or above the
    // most the plates can carry).
    bool Active() const { return m_bActive; }

    // True when a place whose dot values sum to nSum over nDots dots is over the limit (its
    // Alpha is then above 0).
    bool IsOver(std::uint64_t nSum, std::uint64_t nDots) const {
        return m_bActive && nSum * 100 > m_nLimit * nDots * m_nFull;
    }

    // The largest sum of dot values over nDots dots that is not over the limit (the most a
    // window's sum can be when the overlay is off): a loop over windows of mostly one size
    // compares each sum with this rather than multiplying.
    std::uint64_t MostNotOver(std::uint64_t nDots) const {
        return m_bActive ? m_nLimit * nDots * m_nFull / 100 : UINT64_MAX;
    }

    // How strongly (0..256) to mark a place whose dot values sum to nSum over nDots dots.
    unsigned Alpha(std::uint64_t nSum, std::uint64_t nDots) const;

    // The pixel (0xffRRGGBB) blended toward the overlay colour by nAlpha / 256.
    std::uint32_t Blend(std::uint32_t nPixel, unsigned nAlpha) const;

    // Whether the picture under the marks is greyed, and the n pixels greyed in place: their
    // luminance, lightened halfway to white.
    bool Dims() const { return m_bActive && m_bDim; }
    void DimRow(std::uint32_t* pPixels, int n) const;

    // The total ink, in percent, at which a mark is at its strongest: the most the plates carry.
    unsigned FullMarkPercent() const { return static_cast<unsigned>(m_nMost); }

private:
    bool m_bActive = false;
    bool m_bDim = false;
    std::uint64_t m_nLimit = 300;
    std::uint64_t m_nMost = 400;
    std::uint64_t m_nFull = 255;
    unsigned m_colour[3] = {};
};
