#include "inspect/LevelAccumulator.h"

#include "inspect/Overview.h"

#include <algorithm>

LevelAccumulator::LevelAccumulator(int nWidth, int nHeight, int nChannels, int nLevels,
                                   int nFirstKept)
    : m_nWidth(nWidth), m_nHeight(nHeight), m_nChannels(nChannels), m_nLevels(nLevels),
      m_nFirstKept(nFirstKept) {
    for (int k = 1; k <= nLevels; ++k) {
        m_sums.emplace_back(static_cast<std::size_t>(LevelSize(nWidth, k)) *
                                static_cast<std::size_t>(nChannels),
                            0);
        if (k >= nFirstKept)
            m_kept.emplace_back(LevelSize(nHeight, k), LevelSize(nWidth, k), CV_8UC(nChannels));
    }
}

void LevelAccumulator::AddRow(const std::uint8_t* pRow) {
    const int y = m_nNextRow++;
    std::uint64_t* pSums = m_sums[0].data();
    const int n = m_nChannels;
    for (int x = 0; x < m_nWidth; ++x)
        for (int c = 0; c < n; ++c)
            pSums[(x >> 1) * n + c] += pRow[x * n + c];
    // A band of level k ends every 2^k rows and at the last row; bands nest, so a level can only
    // end where the level above it ends.
    for (int k = 1; k <= m_nLevels; ++k) {
        const bool bEnd = ((y + 1) & ((1 << k) - 1)) == 0 || y + 1 == m_nHeight;
        if (!bEnd) break;
        Flush(k, y >> k);
    }
}

void LevelAccumulator::Flush(int k, int nRow) {
    std::vector<std::uint64_t>& sums = m_sums[static_cast<std::size_t>(k - 1)];
    const int nTexels = LevelSize(m_nWidth, k);
    const int nSide = 1 << k;
    const std::uint64_t nRows =
        static_cast<std::uint64_t>(std::min(nSide, m_nHeight - nRow * nSide));
    std::uint64_t* pNext = k < m_nLevels ? m_sums[static_cast<std::size_t>(k)].data() : nullptr;
    std::uint8_t* pOut =
        k >= m_nFirstKept
            ? m_kept[static_cast<std::size_t>(k - m_nFirstKept)].ptr<std::uint8_t>(nRow)
            : nullptr;
    const int n = m_nChannels;
    for (int i = 0; i < nTexels; ++i) {
        const std::uint64_t nCount =
            nRows * static_cast<std::uint64_t>(std::min(nSide, m_nWidth - i * nSide));
        for (int c = 0; c < n; ++c) {
            const std::uint64_t nSum = sums[static_cast<std::size_t>(i * n + c)];
            if (pOut) pOut[i * n + c] = static_cast<std::uint8_t>((nSum + nCount / 2) / nCount);
            if (pNext) pNext[(i >> 1) * n + c] += nSum;
        }
    }
    std::fill(sums.begin(), sums.end(), 0);
}
