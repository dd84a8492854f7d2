#pragma once
// The composite's colour of each dot from its cyan, magenta, yellow and black values: the light
// each primary keeps under its ink and the black ink, as InkToLightTable gives it. A job of one
// bit a dot has only the values 0 and 255, so each primary is one of four bytes chosen by its
// ink's and black's bits, found with bit operations on many dots at once.
#include <cstddef>
#include <cstdint>

class CompositeLight {
public:
    // For dots of a file of nColorBit bits a dot, as decoded.
    explicit CompositeLight(unsigned nColorBit);

    // The n dots' inks (pInks: cyan, magenta, yellow, black) to planes of red, green and blue
    // (pLight[0..2]).
    void ToPlanes(const std::uint8_t* const pInks[4], std::size_t n,
                  std::uint8_t* const pLight[3]) const;
    // Dots [nBegin, nEnd) of rows of one bit a dot as stored (the first dot in the high bit of
    // the first byte; pPacked: cyan, magenta, yellow, black) to planes of red, green and blue
    // (pLight[0..2], dot nBegin first): the decoded 8-bit rows are never made nor read back.
    // Only for a CompositeLight of one bit a dot.
    void PackedToPlanes(const std::uint8_t* const pPacked[4], std::size_t nBegin, std::size_t nEnd,
                        std::uint8_t* const pLight[3]) const;
    // The same, interleaved red, green, blue into pRgb.
    void ToRgb(const std::uint8_t* const pInks[4], std::size_t n, std::uint8_t* pRgb) const;

    // A primary's light at one bit a dot, with or without its own ink and the black ink.
    std::uint8_t OneBitLight(bool bInk, bool bBlack) const {
        return bBlack ? (bInk ? m_nBoth : m_nBlack) : (bInk ? m_nInk : m_nNone);
    }

private:
    bool m_bOneBit;
    // With one bit a dot: a primary's light with neither ink, the ink alone, black alone, both.
    std::uint8_t m_nNone, m_nInk, m_nBlack, m_nBoth;
};
