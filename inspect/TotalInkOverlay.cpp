#include "inspect/TotalInkOverlay.h"

#include <algorithm>

namespace {

// The least mark, so that a place just over the limit shows, and the range added above it.
constexpr unsigned kMinAlpha = 96;
constexpr unsigned kAlphaRange = 256 - kMinAlpha;

} // namespace

TotalInkOverlay::TotalInkOverlay(const OverlaySettings& settings, int nPlates, unsigned nFullValue)
    : m_nLimit(static_cast<std::uint64_t>(std::max(settings.nLimitPercent, 0))),
      m_nMost(100u * static_cast<std::uint64_t>(std::max(nPlates, 0))),
      m_nFull(std::max(nFullValue, 1u)) {
    m_bActive = settings.bEnabled && nPlates > 0 && m_nLimit < m_nMost;
    m_bDim = settings.bDimUnmarked;
    m_colour[0] = settings.colour.r;
    m_colour[1] = settings.colour.g;
    m_colour[2] = settings.colour.b;
}

unsigned TotalInkOverlay::Alpha(std::uint64_t nSum, std::uint64_t nDots) const {
    // total % = nSum * 100 / (nDots * full); compared in integers so that the limit is exact.
    const std::uint64_t nScaledLimit = m_nLimit * nDots * m_nFull;
    const std::uint64_t nScaledTotal = nSum * 100;
    if (!m_bActive || nDots == 0 || nScaledTotal <= nScaledLimit) return 0;
    const std::uint64_t nRange = (m_nMost - m_nLimit) * nDots * m_nFull;
    const std::uint64_t nOver = std::min(nScaledTotal - nScaledLimit, nRange);
    return kMinAlpha + static_cast<unsigned>((nOver * kAlphaRange + nRange / 2) / nRange);
}

std::uint32_t TotalInkOverlay::Blend(std::uint32_t nPixel, unsigned nAlpha) const {
    if (nAlpha == 0) return nPixel;
    const unsigned nKeep = 256 - nAlpha;
    const unsigned r = (((nPixel >> 16) & 0xff) * nKeep + m_colour[0] * nAlpha) >> 8;
    const unsigned g = (((nPixel >> 8) & 0xff) * nKeep + m_colour[1] * nAlpha) >> 8;
    const unsigned b = ((nPixel & 0xff) * nKeep + m_colour[2] * nAlpha) >> 8;
    return 0xff000000u | (r << 16) | (g << 8) | b;
}

void TotalInkOverlay::DimRow(std::uint32_t* pPixels, int n) const {
    for (int i = 0; i < n; ++i) {
        const std::uint32_t p = pPixels[i];
        // Rec. 601 luminance in eighths of a unit, then halfway to white.
        const unsigned nLuma =
            (77 * ((p >> 16) & 0xff) + 150 * ((p >> 8) & 0xff) + 29 * (p & 0xff)) >> 8;
        const unsigned v = 128 + nLuma / 2;
        pPixels[i] = 0xff000000u | (v << 16) | (v << 8) | v;
    }
}
