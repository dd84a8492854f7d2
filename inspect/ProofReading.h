#pragma once
// The proof's figures under the cursor: the mean inks of the readout's sampling window, of the
// plates the view proofs, through the output profile, as sRGB and as CIE L*a*b* (D50). With a
// window of one dot they are the colour of the dot as the proof draws it.
#include "inspect/ProofShader.h"
#include "inspect/Readout.h"

#include <array>
#include <cstdint>

struct ProofReading {
    std::array<std::uint8_t, 4> cmyk{}; // the 8-bit inks proofed
    std::array<std::uint8_t, 3> rgb{};
    std::array<double, 3> lab{};
};

// The proof of the reading's mean inks as the shader takes them.
ProofReading ReadProof(const ProofShader& shader, const Readout& reading);
