#pragma once
// Counts, per byte column of rows of one-bit dots fed in turn, the dots set in every plane of
// each of a list of plane subsets (a plane per plate, the first dot in a byte's high bit). Rows
// are counted eight bytes at a time, a byte lane of each word per column, and the lanes are
// widened before they can overflow; TexelCounts then adds the columns of texels 2^k dots wide.
#include <cstddef>
#include <cstdint>
#include <vector>

class StoredBitCounter {
public:
    // nPlanes planes (1..8) of nWidth dots; each subset a mask of planes (bit p for plane p).
    StoredBitCounter(int nPlanes, std::uint64_t nWidth, std::vector<unsigned> subsets);

    // Adds a row: ppRows[p] holds nBytes stored bytes of plane p (bits past the width and bytes
    // past nBytes count as unset).
    void AddRow(const std::uint8_t* const* ppRows, std::size_t nBytes);
    // The dots set in all planes of subset s within each texel of 2^k x rows-added dots (k >= 3)
    // into pOut (one entry per texel across the width), then (after the last subset) Clear().
    void TexelCounts(std::size_t s, int k, std::uint32_t* pOut);
    // Starts the next band of rows.
    void Clear();

    std::size_t SubsetCount() const { return m_subsets.size(); }

private:
    void WidenLanes();

    int m_nPlanes;
    std::uint64_t m_nWidth;
    std::size_t m_nWords;
    std::vector<unsigned> m_subsets;
    std::vector<std::uint64_t> m_planes; // plane p's words past the whole ones, at p * m_nWords
    std::vector<std::uint64_t> m_lanes;  // subset s's byte lanes at s * m_nWords
    std::vector<std::uint32_t> m_bytes;  // subset s's byte columns at s * 8 * m_nWords
    int m_nLaneRows = 0;                 // rows in the lanes since they were last widened
    bool m_bWidened = false;             // whether m_bytes holds counts since the last Clear
};
