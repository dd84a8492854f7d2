#include "inspect/ProofReading.h"

#include "prn/DotCodes.h"

#include <algorithm>
#include <cmath>

ProofReading ReadProof(const ProofShader& shader, const Readout& reading) {
    ProofReading proof;
    for (std::size_t i = 0; i < 4; ++i) {
        const int nLayer = shader.Layers()[i];
        if (nLayer < 0 || static_cast<std::size_t>(nLayer) >= reading.layers.size()) continue;
        // From the mean code, so that a dot's own inks are those the code table gives it.
        const double dCode = reading.layers[static_cast<std::size_t>(nLayer)].dMeanCode;
        const double dMax = DotCodes::MaxCode(shader.Colours().ColorBit());
        proof.cmyk[i] =
            static_cast<std::uint8_t>(std::clamp(std::lround(dCode * 255 / dMax), 0L, 255L));
    }
    shader.Colours().Transform().CmykToRgb(proof.cmyk.data(), proof.rgb.data(), 1);
    proof.lab = shader.Colours().Transform().CmykToLab(proof.cmyk);
    return proof;
}
