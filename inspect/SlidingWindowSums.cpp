#include "inspect/SlidingWindowSums.h"

#include "inspect/WindowKernels.h"

#include <algorithm>

SlidingWindowSums::SlidingWindowSums(const InspectedJob& job, const std::vector<int>& plates,
                                     int x0, int x1, int nWindow)
    : m_job(job), m_nX0(x0), m_nX1(x1), m_nHalf(nWindow / 2), m_nSide(2 * (nWindow / 2) + 1) {
    for (int p : plates)
        m_layers.push_back(&job.layers[static_cast<std::size_t>(p)]);
    m_rowScratch.resize(m_layers.size());
    m_nLeft = std::max(0, x0 - m_nHalf);
    m_nCols = std::max(0, std::min(job.Width(), x1 + m_nHalf) - m_nLeft);
    const std::size_t nCols = static_cast<std::size_t>(m_nCols);
    m_ring.assign(nCols * static_cast<std::size_t>(m_nSide), 0);
    m_new.resize(nCols);
    m_column.assign(nCols, 0);
    m_prefix.assign(nCols + 1, 0);
}

void SlidingWindowSums::RowTotals(int y, std::uint16_t* pOut) {
    if (m_layers.empty()) {
        std::fill(pOut, pOut + m_nCols, std::uint16_t{0});
        return;
    }
    for (std::size_t l = 0; l < m_layers.size(); ++l)
        m_rowScratch[l] = m_layers[l]->ptr<std::uint8_t>(y);
    SumLayerRows(m_rowScratch.data(), static_cast<int>(m_layers.size()), m_nLeft, m_nCols, pOut);
}

void SlidingWindowSums::StepDown() {
    const int y = m_nLastRow + 1;
    const int nLeaving = y - m_nHalf - 1;
    const int nEntering = y + m_nHalf;
    const bool bLeaving = nLeaving >= 0;
    const bool bEntering = nEntering < m_job.Height();
    // The entering row takes the leaving row's slot (they are a window's height apart).
    if (bLeaving && bEntering) {
        RowTotals(nEntering, m_new.data());
        ReplaceTotals(m_column.data(), Slot(nEntering), m_new.data(), m_nCols);
    } else if (bLeaving) {
        SubtractTotals(m_column.data(), Slot(nLeaving), m_nCols);
    } else if (bEntering) {
        RowTotals(nEntering, Slot(nEntering));
        AddTotals(m_column.data(), Slot(nEntering), m_nCols);
    }
    m_nLastRow = y;
}

void SlidingWindowSums::MoveTo(int y) {
    if (y == m_nLastRow) return;
    if (m_nLastRow >= 0 && y > m_nLastRow && y - m_nLastRow <= m_nSide) {
        while (m_nLastRow < y)
            StepDown();
        return;
    }
    std::fill(m_column.begin(), m_column.end(), 0);
    for (int r = std::max(0, y - m_nHalf); r < std::min(m_job.Height(), y + m_nHalf + 1); ++r) {
        RowTotals(r, Slot(r));
        AddTotals(m_column.data(), Slot(r), m_nCols);
    }
    m_nLastRow = y;
}

void SlidingWindowSums::Row(int y, std::uint32_t* pSums, std::uint32_t* pDots) {
    MoveTo(y);
    const int h = m_nHalf;
    const int nHeight = m_job.Height();
    std::uint32_t* pPrefix = m_prefix.data();
    RunningSums(m_column.data(), m_nCols, pPrefix);
    const std::uint32_t nRows =
        static_cast<std::uint32_t>(std::min(nHeight, y + h + 1) - std::max(0, y - h));
    const int nWidth = m_job.Width();
    // Windows the job's edges do not clip: one vectorisable loop; the others one by one.
    const int nInnerBegin = std::clamp(h, m_nX0, m_nX1);
    const int nInnerEnd = std::clamp(nWidth - h, nInnerBegin, m_nX1);
    const auto clipped = [&](int x) {
        const int a = std::max(0, x - h);
        const int b = std::min(nWidth, x + h + 1);
        pSums[x - m_nX0] = pPrefix[b - m_nLeft] - pPrefix[a - m_nLeft];
        pDots[x - m_nX0] = nRows * static_cast<std::uint32_t>(b - a);
    };
    for (int x = m_nX0; x < nInnerBegin; ++x)
        clipped(x);
    const std::uint32_t nDots = nRows * static_cast<std::uint32_t>(2 * h + 1);
    const std::uint32_t* pHigh = pPrefix + (nInnerBegin + h + 1 - m_nLeft);
    const std::uint32_t* pLow = pPrefix + (nInnerBegin - h - m_nLeft);
    std::uint32_t* pS = pSums + (nInnerBegin - m_nX0);
    std::uint32_t* pD = pDots + (nInnerBegin - m_nX0);
    for (int i = 0, n = nInnerEnd - nInnerBegin; i < n; ++i) {
        pS[i] = pHigh[i] - pLow[i];
        pD[i] = nDots;
    }
    for (int x = nInnerEnd; x < m_nX1; ++x)
        clipped(x);
}
