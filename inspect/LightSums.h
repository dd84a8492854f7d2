#pragma once
// The light of a row of texels from the counts of the dots inked in every plate of some subsets
// of the plates: per channel, blank paper's light times the texel's dots plus, per subset, its
// count times its weight (the light summed by inclusion and exclusion over the subset's own
// subsets). Sums in 32 bits where no partial sum can leave them, else in 64.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// A subset's weight in one channel's light.
struct LightTerm {
    std::size_t nSubset;
    std::int64_t nWeight;
};

class LightSums {
public:
    LightSums(std::size_t nTexels, bool bNarrow);
    // Channel c's sums made the light of blank paper on every dot.
    void Start(std::size_t c, const std::uint32_t* pDots, std::int64_t nBlank);
    // Adds a subset's counts times its weight to channel c.
    void Add(std::size_t c, const std::uint32_t* pCounts, std::int64_t nWeight);
    // The sums as B, G, R triples.
    void Interleave(std::uint64_t* pOut) const;

private:
    std::size_t m_nTexels;
    bool m_bNarrow;
    std::array<std::vector<std::int32_t>, 3> m_narrow;
    std::array<std::vector<std::int64_t>, 3> m_wide;
};
