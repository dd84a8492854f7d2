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

WindowTally::WindowTally(const InspectedJob& job, int nLayers, int nX, int nWidth, int nHalf,
                         std::uint64_t nScaledLimit)
    : m_job(job), m_nLayers(nLayers), m_nX(nX), m_nWidth(nWidth), m_nHalf(nHalf),
      m_nScaledLimit(nScaledLimit) {
    m_nLeft = std::max(0, nX - nHalf);
    m_nCols = std::min(job.Width(), nX + nWidth + nHalf) - m_nLeft;
    const std::size_t nCols = static_cast<std::size_t>(m_nCols);
    m_ring.resize(nCols * static_cast<std::size_t>(2 * nHalf + 1));
    if (nHalf > 0) {
        m_column.resize(nCols);
        m_prefix.resize(nCols + 1);
    }
}

void WindowTally::RowTotals(int y, std::uint16_t* pOut, LayerTally* pLayers) const {
    const int nCols = m_nCols;
    for (int l = 0; l < m_nLayers; ++l) {
        const std::uint8_t* pRow = m_job.layers[static_cast<std::size_t>(l)].ptr<std::uint8_t>(y);
        const std::uint8_t* p = pRow + m_nLeft;
        if (pLayers && m_nHalf == 0) {
            // The table's columns are the selected ones: one loop reads each dot once.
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
        if (pLayers) AddLayerFigures(pRow + m_nX, m_nWidth, pLayers[l]);
    }
}

void WindowTally::Band(int y0, int y1, TotalTally& tally, LayerTally* pLayers) {
    const int h = m_nHalf;
    const std::size_t nCols = static_cast<std::size_t>(m_nCols);
    if (h == 0) {
        // 100 v > scaled limit <=> v > floor(scaled limit / 100) for whole v.
        const std::uint32_t nLimit = Threshold(m_nScaledLimit, 1);
        std::uint16_t* pTotals = m_ring.data();
        for (int y = y0; y < y1; ++y) {
            RowTotals(y, pTotals, pLayers);
            std::uint32_t nMax = 0, nAbove = 0;
            for (std::size_t x = 0; x < nCols; ++x) {
                const std::uint32_t v = pTotals[x];
                nMax = std::max(nMax, v);
                nAbove += v > nLimit;
            }
            tally.Offer(nMax, 1);
            tally.nAbove += nAbove;
        }
        return;
    }

    const int nSide = 2 * h + 1;
    const int nHeight = m_job.Height();
    const auto slot = [&](int y) {
        return m_ring.data() + static_cast<std::size_t>(y % nSide) * nCols;
    };
    const auto counted = [&](int y) { return pLayers && y >= y0 && y < y1 ? pLayers : nullptr; };
    std::uint32_t* pColumn = m_column.data();
    std::fill(m_column.begin(), m_column.end(), 0);
    for (int y = std::max(0, y0 - h); y < std::min(nHeight, y0 + h + 1); ++y) {
        std::uint16_t* pT = slot(y);
        RowTotals(y, pT, counted(y));
        for (std::size_t x = 0; x < nCols; ++x)
            pColumn[x] += pT[x];
    }
    for (int y = y0; y < y1; ++y) {
        if (y > y0) {
            // Row y - h - 1 leaves the window and row y + h enters it, in the same slot.
            const int nOut = y - h - 1;
            const int nIn = y + h;
            std::uint16_t* pT = slot(nIn < nHeight ? nIn : nOut);
            if (nOut >= 0)
                for (std::size_t x = 0; x < nCols; ++x)
                    pColumn[x] -= pT[x];
            if (nIn < nHeight) {
                RowTotals(nIn, pT, counted(nIn));
                for (std::size_t x = 0; x < nCols; ++x)
                    pColumn[x] += pT[x];
            }
        }
        TallyRow(std::min(nHeight, y + h + 1) - std::max(0, y - h), tally);
    }
}

void WindowTally::TallyRow(int nRows, TotalTally& tally) {
    const int h = m_nHalf;
    std::uint32_t* pPrefix = m_prefix.data();
    const std::uint32_t* pColumn = m_column.data();
    // Wrapping sums: a difference of two is exact, as every window's sum fits in 32 bits.
    std::uint32_t nRun = 0;
    pPrefix[0] = 0;
    for (int x = 0, nCols = m_nCols; x < nCols; ++x)
        pPrefix[x + 1] = nRun += pColumn[x];

    // Windows that the job's edges clip hold fewer dots: each is tallied on its own.
    const int nWidth = m_job.Width();
    const int nInnerBegin = std::max(m_nX, h);
    const int nInnerEnd = std::max(nInnerBegin, std::min(m_nX + m_nWidth, nWidth - h));
    const auto clipped = [&](int x) {
        const int a = std::max(0, x - h);
        const int b = std::min(nWidth, x + h + 1);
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
