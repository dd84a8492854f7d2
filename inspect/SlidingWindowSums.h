#pragma once
// The total ink of the chosen plates over a square sampling window around each dot of a row,
// the window clipped at the job's edges, for rows asked for from top to bottom: column sums over
// the window's rows slid down one row at a time (a row added, a row taken away), and window sums
// across the row from running sums of the columns.
#include "inspect/InspectedJob.h"

#include <cstdint>
#include <vector>

class SlidingWindowSums {
public:
    // Windows of nWindow x nWindow dots (odd, 1..101) for the dots [x0, x1) of a row.
    SlidingWindowSums(const InspectedJob& job, const std::vector<int>& plates, int x0, int x1,
                      int nWindow);

    // The sums of dot values over the windows of the dots [x0, x1) of row y, and how many dots
    // each window holds, into pSums and pDots (x1 - x0 entries each). Cheapest when y is the row
    // after the one asked for last.
    void Row(int y, std::uint32_t* pSums, std::uint32_t* pDots);

private:
    void AddRow(int y, bool bAdd);

    const InspectedJob& m_job;
    std::vector<const cv::Mat*> m_layers;
    int m_nX0, m_nX1, m_nHalf;
    int m_nLeft, m_nCols; // the columns the windows reach
    int m_nLastRow = -1;  // the row the column sums are for, -1 before the first
    std::vector<std::uint32_t> m_column;
    std::vector<std::uint32_t> m_prefix; // running sums of the columns (wrapping)
};
