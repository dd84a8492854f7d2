/*
 * Keeps, per column, the sum of the chosen layers' dot totals over a window's rows, so each output
 * row's window sums come from one running-sum pass. Row totals sit in a ring of window-height
 * slots; moving down a little swaps the leaving row's totals for the entering one's, and a jump
 * rebuilds the columns. Column sums are 16-bit codes while the largest window fits, else 32-bit
 * dot values; a dot off the codes' values switches to 32 bits and rebuilds.
 */
#include "inspect/SlidingWindowSums.h"

#include "inspect/WindowKernels.h"

#include <algorithm>
#include <limits>
#include <type_traits>

SlidingWindowSums::SlidingWindowSums(const InspectedJob& job, const std::vector<int>& plates,
                                     int x0, int x1, int nWindow)
    : m_job(job), m_nX0(x0), m_nX1(x1), m_nHalf(nWindow / 2), m_nSide(2 * (nWindow / 2) + 1) {
    m_layers = plates;
    m_rowScratch.resize(m_layers.size());
    // Narrow when every window's most codes fit in 15 bits.
    const std::uint64_t nSide = static_cast<std::uint64_t>(m_nSide);
    m_nStep = std::max(1u, job.FullValue() / std::max(1u, job.MaxCode()));
    // Side 5, 4 layers and largest code 3 give 300, narrow; side 101, 4 layers and code 255 are
    // far above 32767, wide.
    m_bNarrow = !m_layers.empty() && nSide * nSide * m_layers.size() * job.MaxCode() <=
                                         std::numeric_limits<std::int16_t>::max();
    m_nLeft = std::max(0, x0 - m_nHalf);
    // The columns any window of [x0, x1) touches, clipped to the job: x0 0, x1 10 and half 2 on a
    // job 100 wide give columns [0, 12).
    m_nCols = std::max(0, std::min(job.Width(), x1 + m_nHalf) - m_nLeft);
    const std::size_t nCols = static_cast<std::size_t>(m_nCols);
    // Only a stored job gets row buffers to read into; RowTotals passes nullptr otherwise.
    if (job.IsStored()) m_dots.assign(m_layers.size(), std::vector<std::uint8_t>(nCols));
    m_ring.assign(nCols * static_cast<std::size_t>(m_nSide), 0);
    m_new.resize(nCols);
    if (m_bNarrow) {
        m_column16.assign(nCols, 0);
        m_prefix16.assign(nCols + 1, 0);
    } else {
        m_column.assign(nCols, 0);
        m_prefix.assign(nCols + 1, 0);
    }
}

void SlidingWindowSums::Widen() {
    const std::size_t nCols = static_cast<std::size_t>(m_nCols);
    m_bNarrow = false;
    m_bWiden = false;
    m_column16 = {};
    m_prefix16 = {};
    m_column.assign(nCols, 0);
    m_prefix.assign(nCols + 1, 0);
    // Forgetting the last row makes the next Slide rebuild every column from the rows, now in dot
    // values.
    m_nLastRow = -1;
}

void SlidingWindowSums::RowTotals(int y, std::uint16_t* pOut) {
    if (m_layers.empty()) {
        std::fill(pOut, pOut + m_nCols, std::uint16_t{0});
        return;
    }
    for (std::size_t l = 0; l < m_layers.size(); ++l)
        m_rowScratch[l] = m_job.Row(m_layers[l], y, m_nLeft, m_nCols,
                                    m_dots.empty() ? nullptr : m_dots[l].data());
    // Totals come out in dot values; narrow mode then turns them into codes, and a failed
    // conversion only flags widening, which MoveTo carries out.
    SumLayerRows(m_rowScratch.data(), static_cast<int>(m_layers.size()), 0, m_nCols, pOut);
    // Dots off the codes' values (not as the reader stores them) make the codes inexact: the
    // windows are then summed again in dot values.
    if (m_bNarrow && m_nStep > 1 && !TotalsToCodes(pOut, m_nCols, m_nStep)) m_bWiden = true;
}

void SlidingWindowSums::StepDown() {
    const int y = m_nLastRow + 1;
    // Moving to y, row y - half - 1 leaves and y + half enters: half 2 moving to row 5 drops row 2
    // and takes row 7; near the top rows only enter, near the bottom they only leave.
    const int nLeaving = y - m_nHalf - 1;
    const int nEntering = y + m_nHalf;
    const bool bLeaving = nLeaving >= 0;
    const bool bEntering = nEntering < m_job.Height();
    // The entering row takes the leaving row's slot (they are a window's height apart).
    if (bLeaving && bEntering) {
        RowTotals(nEntering, m_new.data());
        if (m_bNarrow)
            ReplaceTotals(m_column16.data(), Slot(nEntering), m_new.data(), m_nCols);
        else
            ReplaceTotals(m_column.data(), Slot(nEntering), m_new.data(), m_nCols);
    } else if (bLeaving) {
        if (m_bNarrow)
            SubtractTotals(m_column16.data(), Slot(nLeaving), m_nCols);
        else
            SubtractTotals(m_column.data(), Slot(nLeaving), m_nCols);
    } else if (bEntering) {
        RowTotals(nEntering, Slot(nEntering));
        AddToColumns(Slot(nEntering));
    }
    m_nLastRow = y;
}

void SlidingWindowSums::AddToColumns(const std::uint16_t* pTotals) {
    if (m_bNarrow)
        AddTotals(m_column16.data(), pTotals, m_nCols);
    else
        AddTotals(m_column.data(), pTotals, m_nCols);
}

void SlidingWindowSums::MoveTo(int y) {
    // A widening flagged during the slide leaves mixed units in the columns, so they are cleared
    // and the slide repeated in 32 bits.
    Slide(y);
    if (m_bWiden) {
        Widen();
        Slide(y);
    }
}

void SlidingWindowSums::Slide(int y) {
    if (y == m_nLastRow) return;
    // Stepping reads one row per step, so only a move down of at most a window's height is
    // stepped; anything else rebuilds, reading at most a window's rows.
    if (m_nLastRow >= 0 && y > m_nLastRow && y - m_nLastRow <= m_nSide) {
        while (m_nLastRow < y)
            StepDown();
        return;
    }
    std::fill(m_column.begin(), m_column.end(), 0);
    std::fill(m_column16.begin(), m_column16.end(), 0);
    for (int r = std::max(0, y - m_nHalf); r < std::min(m_job.Height(), y + m_nHalf + 1); ++r) {
        RowTotals(r, Slot(r));
        AddToColumns(Slot(r));
    }
    m_nLastRow = y;
}

void SlidingWindowSums::Row(int y, std::uint32_t* pSums, std::uint32_t* pDots) {
    MoveTo(y);
    const int h = m_nHalf;
    const int nHeight = m_job.Height();
    const std::uint32_t nRows =
        static_cast<std::uint32_t>(std::min(nHeight, y + h + 1) - std::max(0, y - h));
    const int nWidth = m_job.Width();
    // Windows the job's edges do not clip: one vectorisable loop; the others one by one.
    const int nInnerBegin = std::clamp(h, m_nX0, m_nX1);
    const int nInnerEnd = std::clamp(nWidth - h, nInnerBegin, m_nX1);
    const std::uint32_t nDots = nRows * static_cast<std::uint32_t>(2 * h + 1);
    const int n = nInnerEnd - nInnerBegin;
    std::uint32_t* pS = pSums + (nInnerBegin - m_nX0);
    std::uint32_t* pD = pDots + (nInnerBegin - m_nX0);
    // Wrapping running sums: a difference of two is exact while a window's sum fits.
    const auto windows = [&](const auto* pPrefix, std::uint32_t nStep) {
        using Sum = std::remove_const_t<std::remove_pointer_t<decltype(pPrefix)>>;
        const auto clipped = [&](int x) {
            const int a = std::max(0, x - h);
            const int b = std::min(nWidth, x + h + 1);
            pSums[x - m_nX0] =
                static_cast<Sum>(pPrefix[b - m_nLeft] - pPrefix[a - m_nLeft]) * nStep;
            pDots[x - m_nX0] = nRows * static_cast<std::uint32_t>(b - a);
        };
        for (int x = m_nX0; x < nInnerBegin; ++x)
            clipped(x);
        const Sum* pHigh = pPrefix + (nInnerBegin + h + 1 - m_nLeft);
        const Sum* pLow = pPrefix + (nInnerBegin - h - m_nLeft);
        for (int i = 0; i < n; ++i) {
            pS[i] = static_cast<Sum>(pHigh[i] - pLow[i]) * nStep;
            pD[i] = nDots;
        }
        for (int x = nInnerEnd; x < m_nX1; ++x)
            clipped(x);
    };
    if (m_bNarrow) {
        RunningSums(m_column16.data(), m_nCols, m_prefix16.data());
        windows(static_cast<const std::uint16_t*>(m_prefix16.data()), m_nStep);
    } else {
        RunningSums(m_column.data(), m_nCols, m_prefix.data());
        windows(static_cast<const std::uint32_t*>(m_prefix.data()), 1u);
    }
}
