/*
 * Parses specifications of extra inks, turns each solid's L*a*b* into a per-channel transmittance
 * relative to the proof's paper, and darkens proof pixels by those filters in linear light. Parse
 * fills the list; Prepare must then run once with the proof to build the two gamma tables and the
 * transmittances; only then may Apply be called. Apply reads both tables and each spot's
 * transmittance, but changes none of them.
 */
#include "color/SpotInks.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// Linear light from 0 to 1 is quantised into 4097 entries for the way back to sRGB bytes.
constexpr int kLinearSteps = 4096;

// The sRGB transfer curve, from an encoded value to linear light; FromLinear is its inverse.
double ToLinear(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double FromLinear(double v) {
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

} // namespace

bool SpotInks::Parse(const std::string& sText, SpotInks& spots, std::string& sError) {
    spots.m_spots.clear();
    std::stringstream all(sText);
    // Each '/'-separated piece describes one spot; an empty piece between two slashes fails the
    // format check, and empty text leaves the list empty.
    for (std::string sOne; std::getline(all, sOne, '/');) {
        Spot spot;
        char cEquals = 0, cComma1 = 0, cComma2 = 0;
        std::istringstream in(sOne);
        if (!(in >> spot.nLayer >> cEquals >> spot.L >> cComma1 >> spot.a >> cComma2 >> spot.b) ||
            cEquals != '=' || cComma1 != ',' || cComma2 != ',' || !(in >> std::ws).eof()) {
            sError = "expected K=L,a,b (such as 4=52,73,-8), got '" + sOne + "'";
            return false;
        }
        if (spot.nLayer < 4 || spot.nLayer > 7) {
            sError = "layer " + std::to_string(spot.nLayer) +
                     " is not an extra ink: extra inks are layers 4 to 7";
            return false;
        }
        // The ranges are written as negations so that NaN values fail too.
        if (!(spot.L >= 0 && spot.L <= 100) || !(std::abs(spot.a) <= 128) ||
            !(std::abs(spot.b) <= 128)) {
            sError = "L must lie in 0 to 100 and a, b in -128 to 128, in '" + sOne + "'";
            return false;
        }
        // Because duplicates are refused, at most four spots survive, one for each layer from 4 to
        // 7.
        for (const Spot& other : spots.m_spots)
            if (other.nLayer == spot.nLayer) {
                sError = "layer " + std::to_string(spot.nLayer) + " is given twice";
                return false;
            }
        spots.m_spots.push_back(spot);
    }
    if (spots.m_spots.empty()) {
        sError = "no extra ink given";
        return false;
    }
    return true;
}

void SpotInks::Prepare(const ProofTransform& proof) {
    for (int v = 0; v < 256; ++v)
        m_toLinear[static_cast<std::size_t>(v)] = static_cast<float>(ToLinear(v / 255.0));
    m_fromLinear.resize(kLinearSteps + 1);
    for (int i = 0; i <= kLinearSteps; ++i)
        m_fromLinear[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::lround(
            std::clamp(FromLinear(static_cast<double>(i) / kLinearSteps), 0.0, 1.0) * 255));
    // The paper: the proof of no ink.
    const std::uint8_t none[4] = {0, 0, 0, 0};
    std::uint8_t paper[3];
    // The proof's rendering of no ink serves as the paper white.
    proof.CmykToRgb(none, paper, 1);
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM toRgb = cmsCreateTransform(lab, TYPE_Lab_DBL, srgb, TYPE_RGB_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    for (Spot& spot : m_spots) {
        cmsCIELab solid{spot.L, spot.a, spot.b};
        double rgb[3] = {1, 1, 1};
        // If the Lab-to-sRGB transform could not be made, rgb stays 1, 1, 1, so the spot gets
        // transmittance 1 and does not darken anything.
        if (toRgb) cmsDoTransform(toRgb, &solid, rgb, 1);
        for (std::size_t c = 0; c < 3; ++c) {
            // The floor of 1e-6 avoids a division by zero when a paper channel is 0.
            const double dPaper = std::max(1e-6, ToLinear(paper[c] / 255.0));
            // A solid of linear 0.2 on paper of linear 0.8 gives T = 0.25; the clamp keeps any
            // solid from being lighter than the paper.
            spot.transmittance[c] = static_cast<float>(
                std::clamp(ToLinear(std::clamp(rgb[c], 0.0, 1.0)) / dPaper, 0.0, 1.0));
        }
    }
    if (toRgb) cmsDeleteTransform(toRgb);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
}

void SpotInks::Apply(std::uint8_t* pRgb, const std::uint8_t* const* ppInks, std::size_t nStep,
                     std::size_t n) const {
    for (std::size_t x = 0; x < n; ++x) {
        float light[3] = {m_toLinear[pRgb[3 * x]], m_toLinear[pRgb[3 * x + 1]],
                          m_toLinear[pRgb[3 * x + 2]]};
        bool bInked = false;
        for (std::size_t s = 0; s < m_spots.size(); ++s) {
            const std::uint8_t nInk = ppInks[s][x * nStep];
            // A spot with no ink is skipped; a pixel with no extra ink at all keeps its bytes
            // exactly, without a round trip through the tables.
            if (nInk == 0) continue;
            bInked = true;
            const float t = nInk / 255.0f;
            for (std::size_t c = 0; c < 3; ++c)
                light[c] *= 1 - t * (1 - m_spots[s].transmittance[c]);
        }
        if (!bInked) continue;
        for (std::size_t c = 0; c < 3; ++c)
            pRgb[3 * x + c] = m_fromLinear[static_cast<std::size_t>(
                std::lround(std::clamp(light[c], 0.0f, 1.0f) * kLinearSteps))];
    }
}
