#include "inspect/WindowTally.h"

#include <algorithm>
#include <limits>

namespace {

// Dots added in 32 bits before they go to the 64-bit counters (2^16 x 255 < 2^32).
constexpr int kBlock = 1 << 16;

void AddLayerFigures(const std::uint8_t* p, int n, LayerTally& layer) {
    for (int b = 0; b < n; b += kBlock) {
        const int e = std::min(n, b + kBlock);
        std::uint32_t nSum = 0, nInked = 0;
        for (int x = b; x < e; ++x) {
            nSum += p[x];
            nInked += p[x] != 0;
        }
        layer.nSum += nSum;
        layer.nInked += nInked;
    }
}

// The value v must exceed to be over the limit: 100 v > scaled limit x dots.
std::uint32_t Threshold(std::uint64_t nScaledLimit, std::uint64_t nDots) {
    const std::uint64_t t = nScaledLimit * nDots / 100;
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(t, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace

WindowTally::WindowTally(int nJobWidth, int nJobHeight, int nLayers, int nX, int nY, int nWidth,
                         int nHeight, int nHalf, std::uint64_t nScaledLimit)
    : m_nJobWidth(nJobWidth), m_nJobHeight(nJobHeight), m_nLayers(nLayers), m_nX(nX), m_nY(nY),
      m_nWidth(nWidth), m_nHeight(nHeight), m_nHalf(nHalf), m_nScaledLimit(nScaledLimit) {
    // In 64 bits: a job may be nearly 2^31 dots wide or high, and the window reaches past it.
    m_nLeft = std::max(0, nX - nHalf);
    m_nCols = static_cast<int>(
        std::min<std::int64_t>(nJobWidth, std::int64_t{nX} + nWidth + nHalf) - m_nLeft);
    m_nFirstRow = std::max(0, nY - nHalf);
    m_nEndRow =
        static_cast<int>(std::min<std::int64_t>(nJobHeight, std::int64_t{nY} + nHeight + nHalf));
    m_nNextIn = m_nLow = m_nFirstRow;
    m_nNextOut = nY;
    const std::size_t nCols = static_cast<std::size_t>(m_nCols);
    m_ring.resize(nCols * static_cast<std::size_t>(2 * nHalf + 1));
    if (nHalf > 0) {
        m_column.assign(nCols, 0);
        m_prefix.resize(nCols + 1);
    }
}

void WindowTally::RowTotals(const std::uint8_t* const* ppRows, std::uint16_t* pOut,
                            LayerTally* pLayers) const {
    const int nCols = m_nCols;
    for (int l = 0; l < m_nLayers; ++l) {
        const std::uint8_t* p = ppRows[l] + m_nLeft;
        if (pLayers && m_nHalf == 0) {
            // The table's columns are the tallied ones: one loop reads each dot once.
            for (int b = 0; b < nCols; b += kBlock) {
                const int e = std::min(nCols, b + kBlock);
                std::uint32_t nSum = 0, nInked = 0;
                for (int x = b; x < e; ++x) {
                    const std::uint8_t v = p[x];
                    pOut[x] = static_cast<std::uint16_t>((l == 0 ? 0 : pOut[x]) + v);
                    nSum += v;
                    nInked += v != 0;
                }
                pLayers[l].nSum += nSum;
                pLayers[l].nInked += nInked;
            }
            continue;
        }
        if (l == 0)
            for (int x = 0; x < nCols; ++x)
                pOut[x] = p[x];
        else
            for (int x = 0; x < nCols; ++x)
                pOut[x] = static_cast<std::uint16_t>(pOut[x] + p[x]);
        if (pLayers) AddLayerFigures(ppRows[l] + m_nX, m_nWidth, pLayers[l]);
    }
}

void WindowTally::Subtract(int y) {
    std::uint32_t* pColumn = m_column.data();
    const std::uint16_t* pT = Slot(y);
    for (int x = 0, n = m_nCols; x < n; ++x)
        pColumn[x] -= pT[x];
}

void WindowTally::AddRow(int y, const std::uint8_t* const* ppRows, LayerTally* pLayers) {
    const int h = m_nHalf;
    LayerTally* pCounted = y >= m_nY && y < m_nY + m_nHeight ? pLayers : nullptr;
    m_nNextIn = y + 1;
    if (h == 0) {
        // 100 v > scaled limit <=> v > floor(scaled limit / 100) for whole v.
        const std::uint32_t nLimit = Threshold(m_nScaledLimit, 1);
        std::uint16_t* pTotals = m_ring.data();
        RowTotals(ppRows, pTotals, pCounted);
        std::uint32_t nMax = 0, nAbove = 0;
        for (int x = 0, n = m_nCols; x < n; ++x) {
            const std::uint32_t v = pTotals[x];
            nMax = std::max(nMax, v);
            nAbove += v > nLimit;
        }
        m_tally.Offer(nMax, 1);
        m_tally.nAbove += nAbove;
        return;
    }

    // The row that shares this row's slot leaves the column sums before it is overwritten.
    while (m_nLow <= y - (2 * h + 1))
        Subtract(m_nLow++);
    std::uint16_t* pT = Slot(y);
    RowTotals(ppRows, pT, pCounted);
    std::uint32_t* pColumn = m_column.data();
    for (int x = 0, n = m_nCols; x < n; ++x)
        pColumn[x] += pT[x];
    // A tallied row is complete once its window's last row is in, or the job's last row is.
    while (m_nNextOut < m_nY + m_nHeight &&
           (std::int64_t{m_nNextOut} + h <= y || y == m_nJobHeight - 1)) {
        while (m_nLow < m_nNextOut - h)
            Subtract(m_nLow++);
        TallyRow();
        ++m_nNextOut;
    }
}

void WindowTally::TallyRow() {
    const int h = m_nHalf;
    const int nRows = m_nNextIn - m_nLow;
    std::uint32_t* pPrefix = m_prefix.data();
    const std::uint32_t* pColumn = m_column.data();
    // Wrapping sums: a difference of two is exact, as every window's sum fits in 32 bits.
    std::uint32_t nRun = 0;
    pPrefix[0] = 0;
    for (int x = 0, nCols = m_nCols; x < nCols; ++x)
        pPrefix[x + 1] = nRun += pColumn[x];

    // Windows that the job's edges clip hold fewer dots: each is tallied on its own.
    const int nWidth = m_nJobWidth;
    const int nInnerBegin = std::max(m_nX, h);
    const int nInnerEnd = std::max(nInnerBegin, std::min(m_nX + m_nWidth, nWidth - h));
    TotalTally& tally = m_tally;
    const auto clipped = [&](int x) {
        const int a = std::max(0, x - h);
        const int b = static_cast<int>(std::min<std::int64_t>(nWidth, std::int64_t{x} + h + 1));
        const std::uint64_t nSum = pPrefix[b - m_nLeft] - pPrefix[a - m_nLeft];
        const std::uint64_t nDots = static_cast<std::uint64_t>(nRows) * (b - a);
        tally.Offer(nSum, nDots);
        tally.nAbove += nSum * 100 > m_nScaledLimit * nDots;
    };
    for (int x = m_nX; x < std::min(nInnerBegin, m_nX + m_nWidth); ++x)
        clipped(x);
    const std::uint64_t nDots = static_cast<std::uint64_t>(nRows) * (2 * h + 1);
    const std::uint32_t nLimit = Threshold(m_nScaledLimit, nDots);
    const std::uint32_t* pHigh = pPrefix + (nInnerBegin - m_nLeft + h + 1);
    const std::uint32_t* pLow = pPrefix + (nInnerBegin - m_nLeft - h);
    const int n = nInnerEnd - nInnerBegin;
    std::uint32_t nMax = 0, nAbove = 0;
    for (int i = 0; i < n; ++i) {
        const std::uint32_t s = pHigh[i] - pLow[i];
        nMax = std::max(nMax, s);
        nAbove += s > nLimit;
    }
    if (n > 0) tally.Offer(nMax, nDots);
    tally.nAbove += nAbove;
    for (int x = std::max(nInnerEnd, m_nX); x < m_nX + m_nWidth; ++x)
        clipped(x);
}
