#pragma once
// Extra inks in a proof: each given the CIE L*a*b* (D50) of its solid, and laid over the process
// colour as a filter in linear light. The solid's transmittance is its linear sRGB over the
// paper's (the proof of no ink); a dot with ink t (0 to 1) lets through 1 - t x (1 - T) of each
// channel, and several extra inks multiply. Overprints of spot colours on process colours darken
// as such filters do; no profile describes the extra inks, so this is a model, not a measurement.
#include "color/ProofTransform.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class SpotInks {
public:
    struct Spot {
        int nLayer = 4;             // 4 to 7
        double L = 0, a = 0, b = 0; // the solid's colour
        std::array<float, 3> transmittance{};
    };

    // "K=L,a,b" for each extra ink, several joined by '/' ("4=52,73,-8/5=90,-5,80"); false with
    // the reason in sError for anything else.
    static bool Parse(const std::string& sText, SpotInks& spots, std::string& sError);

    // Works out each solid's transmittance against the paper of the proof's profile.
    void Prepare(const ProofTransform& proof);

    const std::vector<Spot>& Spots() const { return m_spots; }
    bool Empty() const { return m_spots.empty(); }

    // Lays the extra inks over n pixels of sRGB (3 bytes a pixel): ppInks[s] holds spot s's ink of
    // each pixel (0 to 255), nStep bytes apart.
    void Apply(std::uint8_t* pRgb, const std::uint8_t* const* ppInks, std::size_t nStep,
               std::size_t n) const;

private:
    std::vector<Spot> m_spots;
    std::array<float, 256> m_toLinear{};
    std::vector<std::uint8_t> m_fromLinear; // 4096 steps of linear light
};
