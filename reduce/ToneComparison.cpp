#include "reduce/ToneComparison.h"

#include <algorithm>
#include <cstdlib>

ToneComparison::ToneComparison(int nPlates, int nRows, int nCommonWidth, int nSide, double dTone)
    : m_nPlates(nPlates), m_nRows(nRows), m_nWidth(nCommonWidth), m_nSide(nSide),
      m_nHalf(nSide / 2), m_dLimit(dTone / 100.0 * 255.0) {
    const std::size_t nRow = static_cast<std::size_t>(nCommonWidth);
    m_ring.assign(static_cast<std::size_t>(nPlates) * static_cast<std::size_t>(nSide) * nRow, 0);
    m_sums.assign(static_cast<std::size_t>(nPlates) * nRow, 0);
    m_window.assign(static_cast<std::size_t>(nPlates) * 2, 0);
    for (int p = 0; p < nPlates; ++p)
        m_window[static_cast<std::size_t>(p) * 2 + 1] = -1; // no rows yet
    m_prefix.resize(nRow + 1);
}

const std::int16_t* ToneComparison::DifferenceRow(int nPlate, int y) const {
    const std::size_t nSlot = static_cast<std::size_t>(nPlate) * static_cast<std::size_t>(m_nSide) +
                              static_cast<std::size_t>(y % m_nSide);
    return &m_ring[nSlot * static_cast<std::size_t>(m_nWidth)];
}

void ToneComparison::AddRow(int nPlate, int y, const std::uint8_t* pKeysA,
                            const std::uint8_t* pKeysB) {
    const std::size_t nRow = static_cast<std::size_t>(m_nWidth);
    std::int32_t* pSums = &m_sums[static_cast<std::size_t>(nPlate) * nRow];
    int& nFirst = m_window[static_cast<std::size_t>(nPlate) * 2];
    int& nLast = m_window[static_cast<std::size_t>(nPlate) * 2 + 1];
    // The row leaving the window: the slot row y takes.
    if (nLast - nFirst + 1 == m_nSide) {
        const std::int16_t* pOld = DifferenceRow(nPlate, nFirst);
        for (std::size_t x = 0; x < nRow; ++x)
            pSums[x] -= pOld[x];
        ++nFirst;
    }
    auto* pNew = const_cast<std::int16_t*>(DifferenceRow(nPlate, y));
    for (std::size_t x = 0; x < nRow; ++x) {
        pNew[x] = static_cast<std::int16_t>(pKeysA[x] - pKeysB[x]);
        pSums[x] += pNew[x];
    }
    nLast = y;
}

int ToneComparison::NextCentre(int y, bool bLast) {
    if (m_nNextCentre >= m_nRows) return -1;
    if (!bLast && m_nNextCentre + m_nHalf > y) return -1;
    return m_nNextCentre++;
}

void ToneComparison::ChangedAt(int nPlate, int yc, std::vector<int>& at,
                               std::vector<bool>& moreInA) {
    const std::size_t nRow = static_cast<std::size_t>(m_nWidth);
    std::int32_t* pSums = &m_sums[static_cast<std::size_t>(nPlate) * nRow];
    int& nFirst = m_window[static_cast<std::size_t>(nPlate) * 2];
    const int nLast = m_window[static_cast<std::size_t>(nPlate) * 2 + 1];
    // Rows above the centre's window leave (at the bottom edge, where no row comes to push them).
    while (nFirst < yc - m_nHalf && nFirst <= nLast) {
        const std::int16_t* pOld = DifferenceRow(nPlate, nFirst);
        for (std::size_t x = 0; x < nRow; ++x)
            pSums[x] -= pOld[x];
        ++nFirst;
    }
    const int nRows = std::min(nLast, yc + m_nHalf) - std::max(nFirst, yc - m_nHalf) + 1;
    m_prefix[0] = 0;
    for (std::size_t x = 0; x < nRow; ++x)
        m_prefix[x + 1] = m_prefix[x] + pSums[x];
    for (int x = 0; x < m_nWidth; ++x) {
        const int x0 = std::max(0, x - m_nHalf);
        const int x1 = std::min(m_nWidth - 1, x + m_nHalf);
        const std::int64_t nSum =
            m_prefix[static_cast<std::size_t>(x1) + 1] - m_prefix[static_cast<std::size_t>(x0)];
        const double dDots = static_cast<double>(x1 - x0 + 1) * nRows;
        if (static_cast<double>(std::llabs(nSum)) > m_dLimit * dDots) {
            at.push_back(x);
            moreInA.push_back(nSum > 0);
        }
    }
}
