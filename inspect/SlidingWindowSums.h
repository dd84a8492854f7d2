#pragma once
// The total ink of the chosen plates over a square sampling window around each dot of a row,
// the window clipped at the job's edges, for rows asked for from top to bottom. Each row's
// per-dot totals are summed once into 16 bits and kept in a ring of the window's rows; column
// sums over the window's rows slide down a row at a time (the entering row's totals added, the
// leaving row's taken away, in one pass), and window sums across the row come from running sums
// of the columns. Rows passed over on the way down only move the column sums. Where every
// window's codes fit, the sums are kept in codes in 16 bits, twice as many to a vector.
#include "inspect/InspectedJob.h"

#include <cstdint>
#include <vector>

class SlidingWindowSums {
public:
    // Windows of nWindow x nWindow dots (odd, 1..101) for the dots [x0, x1) of a row; at most 8
    // plates.
    SlidingWindowSums(const InspectedJob& job, const std::vector<int>& plates, int x0, int x1,
                      int nWindow);

    // The sums of dot values over the windows of the dots [x0, x1) of row y, and how many dots
    // each window holds, into pSums and pDots (x1 - x0 entries each). Cheapest when y is at most
    // a window's height below the row asked for last.
    void Row(int y, std::uint32_t* pSums, std::uint32_t* pDots);

private:
    // The column sums made those of row y: stepped down from the last row when it is near above,
    // otherwise summed afresh.
    void MoveTo(int y);
    void Slide(int y);
    // Back to sums in dot values, the column sums to be summed afresh.
    void Widen();
    void AddToColumns(const std::uint16_t* pTotals);
    // The column sums of the row below the current one.
    void StepDown();
    void RowTotals(int y, std::uint16_t* pOut);
    std::uint16_t* Slot(int y) {
        return m_ring.data() +
               static_cast<std::size_t>(y % m_nSide) * static_cast<std::size_t>(m_nCols);
    }

    const InspectedJob& m_job;
    std::vector<const std::uint8_t*> m_rowScratch; // one row pointer per plate
    std::vector<int> m_layers;                     // the plates' layers
    std::vector<std::vector<std::uint8_t>> m_dots; // per plate, a row read from a file
    int m_nX0, m_nX1, m_nHalf, m_nSide;
    int m_nLeft, m_nCols;                // the columns the windows reach
    int m_nLastRow = -1;                 // the row the column sums are for, -1 before the first
    std::vector<std::uint16_t> m_ring;   // per-dot totals of the window's rows, row r at r % side
    std::vector<std::uint16_t> m_new;    // the per-dot totals of the row coming in
    std::vector<std::uint32_t> m_column; // the column sums over the window's rows
    std::vector<std::uint32_t> m_prefix; // running sums of the columns (wrapping)
    // Narrow: totals, column sums and running sums in codes, 16 bits, while every window's most
    // codes fit in 15 bits and the dots hold the codes' values (m_nStep per code).
    bool m_bNarrow = false;
    bool m_bWiden = false; // a row was off the codes' values: back to dot values
    unsigned m_nStep = 1;
    std::vector<std::uint16_t> m_column16;
    std::vector<std::uint16_t> m_prefix16;
};
