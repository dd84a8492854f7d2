#pragma once
// The light a primary keeps under one coloured ink and the black ink, for every pair of byte
// values.
#include <cstdint>

class InkToLightTable {
public:
    // The one table of the process, built on first use (safe to call from several threads).
    static const InkToLightTable& Get();

    // The 256 results under black ink nBlack, indexed by the coloured ink's byte.
    const std::uint8_t* UnderBlack(unsigned nBlack) const { return m_light + (nBlack << 8); }

private:
    InkToLightTable();

    std::uint8_t m_light[256 * 256];
};
