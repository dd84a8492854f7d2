/*
 * Builds a summed-area table of the chosen plates' per-dot totals over the region widened by half
 * a window on each side and clipped to the job, then answers each window sum from four table
 * entries. Build fills each row's running sums across cores, then adds every row to the one above
 * in order. At clips one window to the job; Row takes the unclipped middle of a run in one loop
 * and the clipped ends through At. Both need Build first and dots inside the built region.
 */
#include "inspect/WindowTotals.h"

#include "platform/base/ParallelRows.h"

#include <algorithm>

int ValidWindow(int nWindow) {
    // Even sizes round up by one: 4 becomes 5 and 100 becomes 101, while 101 stays.
    nWindow = std::clamp(nWindow, 1, 101);
    return nWindow | 1;
}

void WindowTotals::Build(const InspectedJob& job, const std::vector<int>& plates, int x0, int y0,
                         int x1, int y1, int nWindow) {
    m_nJobWidth = job.Width();
    m_nJobHeight = job.Height();
    m_nHalf = ValidWindow(nWindow) / 2;
    // The table reaches half a window past each side so the windows of edge dots fit: half 2 and
    // x0 = 10 start it at column 8, while x0 = 1 stops at column 0.
    m_nLeft = std::max(0, x0 - m_nHalf);
    m_nTop = std::max(0, y0 - m_nHalf);
    m_nCols = std::max(0, std::min(m_nJobWidth, x1 + m_nHalf) - m_nLeft);
    m_nRows = std::max(0, std::min(m_nJobHeight, y1 + m_nHalf) - m_nTop);
    const std::size_t nStride = static_cast<std::size_t>(m_nCols) + 1;
    // Row 0 and column 0 stay zero, so entry (r, c) sums the table's first r rows and c columns
    // and At needs no edge cases.
    m_table.assign(nStride * (static_cast<std::size_t>(m_nRows) + 1), 0);
    if (m_nCols == 0 || m_nRows == 0) return;

    // Each row's running sums of the per-dot totals, rows split across cores...
    ForRowsInParallel(
        static_cast<std::size_t>(m_nRows), nStride * (plates.size() + 4),
        [&](std::size_t nBegin, std::size_t nEnd) {
            std::vector<std::uint32_t> totals(static_cast<std::size_t>(m_nCols));
            std::vector<std::uint8_t> dots(job.IsStored() ? static_cast<std::size_t>(m_nCols) : 0);
            for (std::size_t r = nBegin; r < nEnd; ++r) {
                std::fill(totals.begin(), totals.end(), 0);
                const int y = m_nTop + static_cast<int>(r);
                for (int p : plates) {
                    const std::uint8_t* pRow = job.Row(p, y, m_nLeft, m_nCols, dots.data());
                    for (int c = 0; c < m_nCols; ++c)
                        totals[static_cast<std::size_t>(c)] += pRow[c];
                }
                // Region row r goes to table row r + 1; its column 0 keeps the zero from the
                // assign.
                std::uint32_t* pOut = m_table.data() + (r + 1) * nStride;
                std::uint32_t nRun = 0;
                for (int c = 0; c < m_nCols; ++c) {
                    nRun += totals[static_cast<std::size_t>(c)];
                    pOut[c + 1] = nRun;
                }
            }
        });
    // ...then down the columns, a vectorisable pass.
    for (int r = 1; r <= m_nRows; ++r) {
        std::uint32_t* pRow = m_table.data() + static_cast<std::size_t>(r) * nStride;
        const std::uint32_t* pAbove = pRow - nStride;
        for (std::size_t c = 0; c < nStride; ++c)
            pRow[c] += pAbove[c];
    }
}

void WindowTotals::At(int x, int y, std::uint32_t& nSum, std::uint32_t& nDots) const {
    const int xa = std::max(0, x - m_nHalf);
    const int xb = std::min(m_nJobWidth, x + m_nHalf + 1);
    const int ya = std::max(0, y - m_nHalf);
    const int yb = std::min(m_nJobHeight, y + m_nHalf + 1);
    // Clipped at the job's edges: with half 2, dot (0, 0) has a 3 x 3 window of 9 dots, an inner
    // dot 25.
    nDots = static_cast<std::uint32_t>((xb - xa) * (yb - ya));
    const std::size_t nStride = static_cast<std::size_t>(m_nCols) + 1;
    const auto entry = [&](int xx, int yy) {
        return m_table[static_cast<std::size_t>(yy - m_nTop) * nStride +
                       static_cast<std::size_t>(xx - m_nLeft)];
    };
    // Unsigned wrap-around cancels in the difference.
    nSum = entry(xb, yb) - entry(xa, yb) - entry(xb, ya) + entry(xa, ya);
}

void WindowTotals::Row(int y, int x0, int n, std::uint32_t* pSums, std::uint32_t* pDots) const {
    const int ya = std::max(0, y - m_nHalf);
    const int yb = std::min(m_nJobHeight, y + m_nHalf + 1);
    const std::size_t nStride = static_cast<std::size_t>(m_nCols) + 1;
    const std::uint32_t* pTop = m_table.data() + static_cast<std::size_t>(ya - m_nTop) * nStride;
    const std::uint32_t* pBottom = m_table.data() + static_cast<std::size_t>(yb - m_nTop) * nStride;
    const std::uint32_t nRows = static_cast<std::uint32_t>(yb - ya);
    // Windows that the job's edges do not clip: one vectorisable loop.
    const int nInnerBegin = std::clamp(m_nHalf, x0, x0 + n);
    // Inner dots have x - half >= 0 and x + half < job width: width 100 and half 2 give [2, 98),
    // so only dots 0, 1, 98 and 99 of a full row go through At.
    const int nInnerEnd = std::clamp(m_nJobWidth - m_nHalf, nInnerBegin, x0 + n);
    for (int x = x0; x < nInnerBegin; ++x)
        At(x, y, pSums[x - x0], pDots[x - x0]);
    const std::uint32_t nWindowDots = nRows * static_cast<std::uint32_t>(2 * m_nHalf + 1);
    if (nInnerEnd > nInnerBegin) {
        // The window of dot x spans table columns [x - half, x + half + 1) less the left edge.
        const std::uint32_t* pTopLow = pTop + (nInnerBegin - m_nHalf - m_nLeft);
        const std::uint32_t* pBottomLow = pBottom + (nInnerBegin - m_nHalf - m_nLeft);
        // The high pointers are one window width further along, so for each i the four entries
        // bound the window of dot nInnerBegin + i.
        const std::uint32_t* pTopHigh = pTopLow + (2 * m_nHalf + 1);
        const std::uint32_t* pBottomHigh = pBottomLow + (2 * m_nHalf + 1);
        std::uint32_t* pS = pSums + (nInnerBegin - x0);
        std::uint32_t* pD = pDots + (nInnerBegin - x0);
        for (int i = 0, e = nInnerEnd - nInnerBegin; i < e; ++i) {
            pS[i] = pBottomHigh[i] - pTopHigh[i] - pBottomLow[i] + pTopLow[i];
            pD[i] = nWindowDots;
        }
    }
    for (int x = nInnerEnd; x < x0 + n; ++x)
        At(x, y, pSums[x - x0], pDots[x - x0]);
}
