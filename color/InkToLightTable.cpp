/*
 * Fills, on the first Get, one 65536-byte table of the light left under every pair of coloured-ink
 * and black-ink bytes, with one row of 256 per black byte.
 */
#include "color/InkToLightTable.h"

const InkToLightTable& InkToLightTable::Get() {
    static const InkToLightTable table;
    return table;
}

namespace {

// The single-precision formula: (255 * (1 - ink)) * (1 - black), truncated toward zero.
std::uint8_t LightUnder(unsigned nInk, unsigned nBlack) {
    const float c = nInk / 255.0f;
    const float k = nBlack / 255.0f;
    // Ink 0 under black 0 gives 255, and ink 255 gives 0 under any black.
    return static_cast<std::uint8_t>((255.0f * (1.0f - c)) * (1.0f - k));
}

} // namespace

InkToLightTable::InkToLightTable() {
    for (unsigned nBlack = 0; nBlack < 256; ++nBlack)
        for (unsigned nInk = 0; nInk < 256; ++nInk)
            m_light[(nBlack << 8) + nInk] = LightUnder(nInk, nBlack);
}
