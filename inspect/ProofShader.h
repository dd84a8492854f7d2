#pragma once
// The proof of a view's plates: the visible plates among layers 0-3 are the cyan, magenta, yellow
// and black of the output profile (by the ink order), each dot's ink its code over the largest
// code; a plate switched off carries no ink, and layers 4-7 are left out. Dots are looked up in
// the code table at 1, 2 and 4 bits and transformed at 8; means of dots (below one dot per pixel)
// go through the profile as the inks they are, never as a mean of proofed dots.
#include "inspect/InspectedJob.h"
#include "inspect/Overview.h"
#include "inspect/PlateSet.h"
#include "inspect/ProofCache.h"
#include "inspect/ProofColours.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class ProofShader {
public:
    ProofShader(std::shared_ptr<const ProofColours> colours, const PlateSet& plates);

    const ProofColours& Colours() const { return *m_colours; }
    // The layer holding cyan, magenta, yellow and black, or -1 where that ink is not shown.
    const std::array<int, 4>& Layers() const { return m_layers; }

    // The proof as 0xffRRGGBB of dots [x0, x0 + n) of row y (inside the job).
    void ShadeRow(const InspectedJob& job, int y, int x0, int n, ProofCache& cache,
                  std::uint32_t* pOut) const;
    // The same for the dots at the columns pCols[0, n) (ascending, inside the job) of row y.
    void ShadeSampled(const InspectedJob& job, int y, const int* pCols, int n, ProofCache& cache,
                      std::uint32_t* pOut) const;
    // The dot values of cyan, magenta, yellow and black (4 bytes a dot, 0 for an ink not shown)
    // of dots [x0, x0 + n) of row y, to be averaged before they are proofed.
    void InkRow(const InspectedJob& job, int y, int x0, int n, std::uint8_t* pCmyk) const;
    // The same from texels [i0, i0 + n) of row j of the ink levels at level k.
    void InkLevelRow(const InkLevels& ink, int k, int j, int i0, int n, std::uint8_t* pCmyk) const;

    // Equal for two shaders that proof every dot alike.
    std::string Key() const;

private:
    // Per ink, the dot values of a row (nullptr for an ink not shown) into rows; pScratch room
    // for four rows of n.
    void ReadRows(const InspectedJob& job, int y, int x0, int n,
                  const std::uint8_t* (&rows)[4]) const;

    std::shared_ptr<const ProofColours> m_colours;
    std::array<int, 4> m_layers{-1, -1, -1, -1};
};
