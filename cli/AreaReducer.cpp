#include "cli/AreaReducer.h"

#include "platform/base/ParallelRows.h"

#include <algorithm>
#include <cmath>

AreaReducer::AreaReducer(std::uint32_t nInWidth, std::uint32_t nInHeight, std::uint32_t nOutWidth,
                         std::uint32_t nOutHeight, int nChannels)
    : m_nOutWidth(nOutWidth), m_nOutHeight(nOutHeight), m_nChannels(nChannels),
      m_dScaleX(double(nInWidth) / nOutWidth), m_dScaleY(double(nInHeight) / nOutHeight),
      m_nInWidth(nInWidth), m_nInHeight(nInHeight), m_firstPixel(nInWidth), m_firstShare(nInWidth),
      m_sum(std::size_t{nOutWidth} * nChannels), m_next(m_sum.size()), m_out(m_sum.size()) {
    // Dot x spans [x * nOut, (x + 1) * nOut) and pixel p spans [p * nIn, (p + 1) * nIn) in units
    // of 1 / (nIn * nOut) of the width, so edges compare exactly. A pixel spans at least one
    // dot, so a dot reaches into at most two pixels.
    for (std::uint32_t x = 0; x < nInWidth; ++x) {
        const std::uint64_t nLeft = std::uint64_t{x} * nOutWidth;
        const std::uint64_t nRight = nLeft + nOutWidth;
        const auto nPixel = static_cast<std::uint32_t>(nLeft / nInWidth);
        const std::uint64_t nBorder = (std::uint64_t{nPixel} + 1) * nInWidth;
        m_firstPixel[x] = nPixel;
        m_firstShare[x] = nRight <= nBorder ? 1.0 : double(nBorder - nLeft) / nOutWidth;
    }
}

void AreaReducer::ReduceAcross(const std::uint8_t* pRow, double* pOut) const {
    const int c = m_nChannels;
    std::fill(pOut, pOut + std::size_t{m_nOutWidth} * c, 0.0);
    for (std::uint32_t x = 0; x < m_nInWidth; ++x) {
        const std::uint8_t* pDot = pRow + std::size_t{x} * c;
        double* pFirst = pOut + std::size_t{m_firstPixel[x]} * c;
        const double dShare = m_firstShare[x];
        if (dShare == 1.0) {
            for (int i = 0; i < c; ++i)
                pFirst[i] += pDot[i];
            continue;
        }
        for (int i = 0; i < c; ++i) {
            pFirst[i] += dShare * pDot[i];
            pFirst[c + i] += (1.0 - dShare) * pDot[i];
        }
    }
}

void AreaReducer::EmitRow(const RowSink& fnOut) {
    // The sums are of dots weighted by their share; dividing by the area of a pixel in dots
    // gives the mean.
    const double dArea = m_dScaleX * m_dScaleY;
    for (std::size_t i = 0; i < m_sum.size(); ++i)
        m_out[i] = static_cast<std::uint8_t>(std::clamp(std::lround(m_sum[i] / dArea), 0L, 255L));
    fnOut(m_out.data());
    m_sum.swap(m_next);
    std::fill(m_next.begin(), m_next.end(), 0.0);
    ++m_nOutRow;
}

void AreaReducer::AddRows(std::size_t nRows, const RowSource& rowAt, const RowSink& fnOut) {
    const std::size_t nOutValues = m_sum.size();
    m_across.resize(nRows * nOutValues);
    ForRowsInParallel(nRows, std::size_t{m_nInWidth} * m_nChannels,
                      [&](std::size_t nBegin, std::size_t nEnd) {
                          for (std::size_t i = nBegin; i < nEnd; ++i)
                              ReduceAcross(rowAt(i), m_across.data() + i * nOutValues);
                      });
    for (std::size_t i = 0; i < nRows; ++i, ++m_nInRow) {
        const double* pAcross = m_across.data() + i * nOutValues;
        // Edges in units of 1 / (nIn * nOut) of the height, as across.
        const std::uint64_t nTop = m_nInRow * m_nOutHeight;
        const std::uint64_t nBottom = nTop + m_nOutHeight;
        const std::uint64_t nBorder = (std::uint64_t{m_nOutRow} + 1) * m_nInHeight;
        const double dShare = nBottom <= nBorder ? 1.0 : double(nBorder - nTop) / m_nOutHeight;
        for (std::size_t v = 0; v < nOutValues; ++v)
            m_sum[v] += dShare * pAcross[v];
        if (dShare < 1.0)
            for (std::size_t v = 0; v < nOutValues; ++v)
                m_next[v] += (1.0 - dShare) * pAcross[v];
        // The output row is whole once an input row reaches its bottom edge.
        if (nBottom >= nBorder) EmitRow(fnOut);
    }
}
