#pragma once
// Ink coverage gathered band by band: the figures MeasureLayers and MeasureTotalInk give for
// whole layers, from one pass over bands of decoded rows, so that a job of any size is measured
// in the memory of a band.
#include "prn/PrnBand.h"
#include "reduce/InkCoverage.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

class CoverageAccumulator {
public:
    // For nLayers layers of nWidth dots a row, whose full dots (100 % ink) read back as nFullDot.
    CoverageAccumulator(std::uint32_t nLayers, std::uint64_t nWidth, unsigned nFullDot = kFullDot);

    // Adds the rows of a band that holds every layer, decoded or packed; the work is shared among
    // the cores.
    void Add(const PrnBand& band);

    // The coverage of each layer over the rows added so far.
    std::vector<LayerCoverage> Layers() const;
    // The total ink of layers 0-3, or nothing with fewer than four layers.
    std::optional<TotalInk> Total() const;

private:
    // Packed bands: set bits counted at 1 bit a dot, other depths decoded row by row.
    void AddPacked(const PrnBand& band);
    // Adds one worker's sums, under the lock the workers of a band share.
    void Gather(std::mutex& sumsLock, const std::vector<DotSums>& parts, const InkSums& total);

    std::uint32_t m_nLayers;
    std::uint64_t m_nWidth;
    unsigned m_nFullDot;
    std::uint64_t m_nRows = 0;
    std::vector<DotSums> m_layers;
    InkSums m_total;
};
