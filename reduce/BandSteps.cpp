/*
 * Begin and Finish bracket one band: Begin takes its steps from the counts of rows added and
 * emitted, and Finish emits and advances those counts.
 */
#include "reduce/BandSteps.h"

std::size_t BandSteps::Begin(const AreaGrid& grid, std::size_t nRows, std::size_t nRowBytes) {
    m_steps.resize(nRows);
    m_nRows = nRows;
    m_nEmits = grid.StepsFrom(m_nInRow, m_nOutRow, m_steps);
    m_nRowBytes = nRowBytes;
    m_out.resize(m_nEmits * nRowBytes);
    return m_nEmits;
}

void BandSteps::Finish(const RowSink& fnOut) {
    for (std::size_t r = 0; r < m_nEmits; ++r)
        fnOut(OutRow(r));
    m_nInRow += m_nRows;
    m_nOutRow += static_cast<std::uint32_t>(m_nEmits);
}
