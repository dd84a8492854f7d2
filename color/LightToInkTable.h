#pragma once
// The inks that separate a colour, given a primary's byte and the brightest primary's byte.
//
// Black depends only on the brightest primary, and each coloured ink only on its own primary and
// that brightest one, so two tables of 65536 and 256 entries hold every result of the
// single-precision formula.
#include <cstdint>

class LightToInkTable {
public:
    // The one table of the process, built on first use (safe to call from several threads).
    static const LightToInkTable& Get();

    // The coloured ink for each primary byte v <= nMax, when the brightest primary is nMax
    // (entries above nMax cannot occur and hold 0).
    const std::uint8_t* UnderBrightest(unsigned nMax) const { return m_ink + (nMax << 8); }

    // The black ink when the brightest primary is nMax.
    std::uint8_t Black(unsigned nMax) const { return m_black[nMax]; }

private:
    LightToInkTable();

    std::uint8_t m_ink[256 * 256];
    std::uint8_t m_black[256];
};
