#pragma once
// The total ink over a square sampling window around every dot of a band of rows, tallied as the
// selection statistics report it: the largest window total (as a sum over its count of dots) and
// the dots whose total is above the limit. One pass down the band: per-dot totals of the layers
// kept for the window's rows, column sums updated row by row, and window sums across each row
// from running column sums; 64-bit counters, the limit compared in integers.
#include "inspect/InspectedJob.h"

#include <cstdint>
#include <vector>

struct TotalTally {
    std::uint64_t nBestSum = 0;
    std::uint64_t nBestDots = 1;
    std::uint64_t nAbove = 0;

    void Offer(std::uint64_t nSum, std::uint64_t nDots) {
        if (nSum * nBestDots > nBestSum * nDots) nBestSum = nSum, nBestDots = nDots;
    }
    void Merge(const TotalTally& other) {
        Offer(other.nBestSum, other.nBestDots);
        nAbove += other.nAbove;
    }
};

// Each layer's dot values added up, and its dots above 0, over some rows.
struct LayerTally {
    std::uint64_t nSum = 0;
    std::uint64_t nInked = 0;
};

class WindowTally {
public:
    // Windows of (2 nHalf + 1) dots square over layers [0, nLayers) for the dots of the columns
    // [nX, nX + nWidth); a dot's total is over limit when 100 x its sum > nScaledLimit x its dots.
    WindowTally(const InspectedJob& job, int nLayers, int nX, int nWidth, int nHalf,
                std::uint64_t nScaledLimit);

    // Tallies rows [y0, y1); with pLayers (one entry per layer) also adds up the layers' dots
    // of those rows and columns.
    void Band(int y0, int y1, TotalTally& tally, LayerTally* pLayers);

private:
    // The per-dot totals of row y over the table's columns into pOut; with pLayers, the layers'
    // figures of the selected columns too.
    void RowTotals(int y, std::uint16_t* pOut, LayerTally* pLayers) const;
    // Tallies one row of the window from the column sums of nRows rows.
    void TallyRow(int nRows, TotalTally& tally);

    const InspectedJob& m_job;
    int m_nLayers, m_nX, m_nWidth, m_nHalf;
    std::uint64_t m_nScaledLimit;
    int m_nLeft, m_nCols; // the columns the windows reach: [m_nLeft, m_nLeft + m_nCols)
    std::vector<std::uint16_t> m_ring;   // per-dot totals of the window's rows, row y at y % side
    std::vector<std::uint32_t> m_column; // the column sums over the window's rows
    std::vector<std::uint32_t> m_prefix; // running sums of the column sums (wrapping)
};
