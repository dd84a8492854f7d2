#pragma once
// The light a dot sends back, from the inks of the visible plates. Each plate of display colour
// (r, g, b) carrying an ink fraction f (stored code over the largest code of the depth) keeps
// (1 - f + f * c / 255) of each channel c; the light is 255 times the product over the plates,
// rounded. When the visible plates are exactly cyan, magenta, yellow and black, the light is the
// main composite's instead, from the same table and the same raw dot values, so that both agree
// byte for byte.
#include "inspect/InspectedJob.h"
#include "inspect/OneBitPalette.h"
#include "inspect/PlateSet.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class DotShader {
public:
    DotShader(const PlateSet& plates, unsigned nColorBit);

    // The layers shaded, in layer order.
    const std::vector<int>& Plates() const { return m_plates; }

    // The light as 0xffRRGGBB of a dot whose visible plates hold pValues (one 8-bit dot value per
    // entry of Plates()).
    std::uint32_t ShadeDot(const std::uint8_t* pValues) const;
    // The same for averaged dot values (from the overview levels), taken as ink fractions of the
    // full dot value rather than as codes.
    std::uint32_t ShadeAverage(const std::uint8_t* pValues) const;

    // Shades dots [x0, x0 + n) of row y of the job into pOut.
    void ShadeRow(const InspectedJob& job, int y, int x0, int n, std::uint32_t* pOut) const;
    // Shades the dots at the columns pCols[0, n) (ascending, inside the job) of row y into pOut.
    void ShadeSampled(const InspectedJob& job, int y, const int* pCols, int n,
                      std::uint32_t* pOut) const;
    // Shades n dots whose visible plates' dot values are rows[i][0, n) (one row per entry of
    // Plates()) into pOut.
    void ShadeRows(const std::uint8_t* const* rows, int n, std::uint32_t* pOut) const;

    // Equal for two shaders that give every dot the same light.
    const std::string& Key() const { return m_sKey; }

    static std::uint32_t Pack(unsigned r, unsigned g, unsigned b) {
        return 0xff000000u | (r << 16) | (g << 8) | b;
    }

private:
    enum class Mode { FourColour, Product };
    // Per channel, the share of light a plate keeps, by dot value.
    struct PlateFactors {
        float channel[3][256];
    };
    std::uint32_t Product(const PlateFactors* pFactors, const std::uint8_t* pValues) const;

    std::vector<int> m_plates;
    Mode m_mode = Mode::Product;
    unsigned m_nColorBit = 8;
    // Positions in m_plates of the cyan, magenta, yellow and black plates (four-colour mode).
    int m_nCyan = 0, m_nMagenta = 1, m_nYellow = 2, m_nBlack = 3;
    // Per plate and channel, the share of light kept, by dot value read as a code / as an average.
    std::vector<PlateFactors> m_codeFactors;
    std::vector<PlateFactors> m_averageFactors;
    // The code of each dot value at the file's depth.
    std::uint8_t m_codeOf[256] = {};
    // The light of every combination of codes, when there are few enough (index: plate i's code
    // at bit nColorBit * i).
    std::vector<std::uint32_t> m_palette;
    // Per plate, each dot value's code already shifted to its place in the palette index.
    std::vector<std::array<std::uint16_t, 256>> m_paletteBits;
    // The palette as byte tables, for rows of 1-bit dots of up to four plates.
    std::optional<OneBitPalette> m_oneBit;
    std::string m_sKey;
};
