/*
 * Turns the cyan, magenta, yellow and black values of a row of dots into red, green and blue light
 * through InkToLightTable. UnderBlack(k) gives the table of one ink under black value k. ToPlanes
 * writes three separate planes, and ToRgb writes them interleaved. For one bit a dot, the
 * constructor takes the four lights where ink and black are each either 0 or 255.
 */
#include "cli/CompositeLight.h"

#include "color/InkToLightTable.h"

CompositeLight::CompositeLight(unsigned nColorBit) : m_bOneBit(nColorBit == 1) {
    const InkToLightTable& table = InkToLightTable::Get();
    // The lights for no ink, ink only, black only, and both.
    m_nNone = table.UnderBlack(0)[0];
    m_nInk = table.UnderBlack(0)[255];
    m_nBlack = table.UnderBlack(255)[0];
    m_nBoth = table.UnderBlack(255)[255];
}

void CompositeLight::ToPlanes(const std::uint8_t* const pInks[4], std::size_t n,
                              std::uint8_t* const pLight[3]) const {
    const std::uint8_t* pK = pInks[3];
    if (m_bOneBit) {
        // Every byte is 0x00 or 0xFF, so it serves as a mask choosing among the four lights; the
        // loops are vectorised.
        const std::uint8_t nNone = m_nNone, nInk = m_nInk, nBlack = m_nBlack, nBoth = m_nBoth;
        for (int c = 0; c < 3; ++c) {
            const std::uint8_t* __restrict pI = pInks[c];
            std::uint8_t* __restrict pOut = pLight[c];
            for (std::size_t j = 0; j < n; ++j) {
                const std::uint8_t i = pI[j], k = pK[j];
                // Only one term survives for each dot: i = 0xFF with k = 0 leaves nInk & 0xFF,
                // giving nInk. This holds only while every byte is 0x00 or 0xFF.
                pOut[j] = static_cast<std::uint8_t>((nNone & ~i & ~k) | (nInk & i & ~k) |
                                                    (nBlack & ~i & k) | (nBoth & i & k));
            }
        }
        return;
    }
    const InkToLightTable& table = InkToLightTable::Get();
    // Any depth other than one bit looks up each dot in the table of its own black value.
    for (std::size_t x = 0; x < n; ++x) {
        const std::uint8_t* pUnder = table.UnderBlack(pK[x]);
        for (int c = 0; c < 3; ++c)
            pLight[c][x] = pUnder[pInks[c][x]];
    }
}

void CompositeLight::ToRgb(const std::uint8_t* const pInks[4], std::size_t n,
                           std::uint8_t* pRgb) const {
    const InkToLightTable& table = InkToLightTable::Get();
    const std::uint8_t* pK = pInks[3];
    for (std::size_t x = 0; x < n; ++x) {
        const std::uint8_t* pUnder = table.UnderBlack(pK[x]);
        // Three bytes a dot, with light channel c taken from ink c.
        pRgb[3 * x] = pUnder[pInks[0][x]];
        pRgb[3 * x + 1] = pUnder[pInks[1][x]];
        pRgb[3 * x + 2] = pUnder[pInks[2][x]];
    }
}
