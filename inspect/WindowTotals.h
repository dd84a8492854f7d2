#pragma once
// The total ink of the chosen plates summed over a square sampling window around each dot of a
// region, the window clipped at the job's edges. Built once per region from a summed-area table
// (32-bit, wrapping: a window's sum is a difference of four entries and is exact as long as it
// fits in 32 bits, which 101 x 101 x 8 x 255 does).
#include "inspect/InspectedJob.h"

#include <cstdint>
#include <vector>

class WindowTotals {
public:
    // Windows of nWindow x nWindow dots (odd, 1..101) centred on the dots of [x0, x1) x [y0, y1).
    void Build(const InspectedJob& job, const std::vector<int>& plates, int x0, int y0, int x1,
               int y1, int nWindow);

    // The sum of dot values over the window around (x, y), and how many dots it holds.
    void At(int x, int y, std::uint32_t& nSum, std::uint32_t& nDots) const;

    // The same for the dots [x0, x0 + n) of row y, into pSums and pDots (n entries each).
    void Row(int y, int x0, int n, std::uint32_t* pSums, std::uint32_t* pDots) const;

private:
    int m_nJobWidth = 0, m_nJobHeight = 0, m_nHalf = 0;
    int m_nLeft = 0, m_nTop = 0, m_nCols = 0, m_nRows = 0; // the table's dots
    std::vector<std::uint32_t> m_table;                    // (m_nRows + 1) x (m_nCols + 1)
};

// Clamps a sampling window to the sizes offered: odd, 1..101.
int ValidWindow(int nWindow);
