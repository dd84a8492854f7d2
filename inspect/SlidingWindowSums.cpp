#include "inspect/SlidingWindowSums.h"

#include <algorithm>

SlidingWindowSums::SlidingWindowSums(const InspectedJob& job, const std::vector<int>& plates,
                                     int x0, int x1, int nWindow)
    : m_job(job), m_nX0(x0), m_nX1(x1), m_nHalf(nWindow / 2) {
    for (int p : plates)
        m_layers.push_back(&job.layers[static_cast<std::size_t>(p)]);
    m_nLeft = std::max(0, x0 - m_nHalf);
    m_nCols = std::max(0, std::min(job.Width(), x1 + m_nHalf) - m_nLeft);
    m_column.assign(static_cast<std::size_t>(m_nCols), 0);
    m_prefix.assign(static_cast<std::size_t>(m_nCols) + 1, 0);
}

void SlidingWindowSums::AddRow(int y, bool bAdd) {
    // Locals, so that the compiler need not fear the stores change them: vectorised loops.
    std::uint32_t* pColumn = m_column.data();
    const int nCols = m_nCols;
    for (const cv::Mat* pLayer : m_layers) {
        const std::uint8_t* p = pLayer->ptr<std::uint8_t>(y) + m_nLeft;
        if (bAdd)
            for (int x = 0; x < nCols; ++x)
                pColumn[x] += p[x];
        else
            for (int x = 0; x < nCols; ++x)
                pColumn[x] -= p[x];
    }
}

void SlidingWindowSums::Row(int y, std::uint32_t* pSums, std::uint32_t* pDots) {
    const int h = m_nHalf;
    const int nHeight = m_job.Height();
    if (m_nLastRow >= 0 && y == m_nLastRow + 1) {
        if (y - h - 1 >= 0) AddRow(y - h - 1, false);
        if (y + h < nHeight) AddRow(y + h, true);
    } else if (y != m_nLastRow) {
        std::fill(m_column.begin(), m_column.end(), 0);
        for (int r = std::max(0, y - h); r < std::min(nHeight, y + h + 1); ++r)
            AddRow(r, true);
    }
    m_nLastRow = y;

    std::uint32_t* pPrefix = m_prefix.data();
    const std::uint32_t* pColumn = m_column.data();
    std::uint32_t nRun = 0;
    for (int x = 0, n = m_nCols; x < n; ++x)
        pPrefix[x + 1] = nRun += pColumn[x];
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
