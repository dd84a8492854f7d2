#pragma once
// The counting half of building overview levels from a one-bit job's stored bytes: per texel of
// level k (k >= 3, whole bytes across), the dots inked in every layer of each of a list of layer
// subsets. Each row is split into two halves of columns counted side by side on two threads, and
// each band hands back the texel rows it completed, in order.
#include "inspect/StoredBitCounter.h"
#include "prn/PrnBand.h"
#include "prn/StoredRaster.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// One completed texel row: the counts of subset s at [s * texels, (s + 1) * texels).
struct TexelRowCounts {
    std::uint64_t j = 0;
    std::vector<std::uint32_t> counts;
};

class StoredBitPass {
public:
    // Subsets as masks of layers (bit l for layer l).
    StoredBitPass(const StoredRaster& raster, int k, std::vector<unsigned> subsets);

    // Counts a band's rows; the texel rows they completed, valid until the next band.
    std::span<const TexelRowCounts> Band(const PrnBand& band);

    std::size_t TexelCount() const { return m_nTexels; }

private:
    struct Half {
        std::size_t nByte0 = 0, nBytes = 0; // the row's bytes it counts
        std::size_t nTexel0 = 0;            // its first texel
        std::optional<StoredBitCounter> counter;
        std::vector<std::vector<std::uint8_t>> scratch; // rows packed again, per layer
    };
    void CountHalf(Half& half, const PrnBand& band, std::size_t nRows);

    int m_k;
    std::uint64_t m_nHeight;
    std::size_t m_nLayers;
    std::size_t m_nTexels;
    std::size_t m_nSubsets;
    std::vector<Half> m_halves;
    std::vector<TexelRowCounts> m_rows; // reused from band to band
};
