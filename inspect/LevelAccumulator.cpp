#include "inspect/LevelAccumulator.h"

#include "inspect/Overview.h"
#include "platform/base/VectorVariants.h"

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

namespace {

// Adds each pair of dots of a row to their level-1 texel's sums; the channel count known to the
// compiler, so that the loop vectorises.
template <int N>
TINTARIUM_INLINE_LOOP void AddPairs(const std::uint8_t* pRow, int nWidth, std::uint64_t* pSums) {
    const int nPairs = nWidth / 2;
    for (int i = 0; i < nPairs; ++i)
        for (int c = 0; c < N; ++c)
            pSums[i * N + c] +=
                static_cast<unsigned>(pRow[2 * i * N + c]) + pRow[(2 * i + 1) * N + c];
    if (nWidth % 2 != 0)
        for (int c = 0; c < N; ++c)
            pSums[nPairs * N + c] += pRow[(nWidth - 1) * N + c];
}

} // namespace

void LevelAccumulator::AddRow(const std::uint8_t* pRow) {
    const int y = m_nNextRow++;
    std::uint64_t* pSums = m_sums[0].data();
    const int n = m_nChannels;
    if (n == 1) {
        VectorVariants<&AddPairs<1>>::Run(pRow, m_nWidth, pSums);
    } else if (n == 3) {
        VectorVariants<&AddPairs<3>>::Run(pRow, m_nWidth, pSums);
    } else {
        for (int x = 0; x < m_nWidth; ++x)
            for (int c = 0; c < n; ++c)
                pSums[(x >> 1) * n + c] += pRow[x * n + c];
    }
    // A band of level k ends every 2^k rows and at the last row; bands nest, so a level can only
    // end where the level above it ends.
    for (int k = 1; k <= m_nLevels; ++k) {
        const bool bEnd = ((y + 1) & ((1 << k) - 1)) == 0 || y + 1 == m_nHeight;
        if (!bEnd) break;
        Flush(k, y >> k);
    }
}

void LevelAccumulator::AddTexelRow(int k, const std::uint64_t* pSums) {
    const int j = m_nNextRow++;
    const int nRows = LevelSize(m_nHeight, k);
    // The row given is level k's row: stored and passed on from where it is.
    Flush(k, j, pSums);
    for (int n = k + 1; n <= m_nLevels; ++n) {
        const int nSpan = n - k; // level n's band is 2^nSpan texel rows of level k
        const bool bEnd = ((j + 1) & ((1 << nSpan) - 1)) == 0 || j + 1 == nRows;
        if (!bEnd) break;
        Flush(n, j >> nSpan);
    }
}

namespace {

// Stores the rounded means of n texels' sums (whole ones, 2^nShift dots each) and adds each pair
// of texels' sums into the next level's texel; the channel count known to the compiler, so that
// the loops vectorise.
template <int N>
TINTARIUM_INLINE_LOOP void StoreAndPass(const std::uint64_t* pSums, int nWhole, int nTexels,
                                        int nShift, std::uint8_t* pOut, std::uint64_t* pNext) {
    if (pOut) {
        const std::uint64_t nHalf = std::uint64_t{1} << (nShift - 1);
        const std::size_t nValues = static_cast<std::size_t>(nWhole) * N;
        for (std::size_t j = 0; j < nValues; ++j)
            pOut[j] = static_cast<std::uint8_t>((pSums[j] + nHalf) >> nShift);
    }
    if (!pNext) return;
    const int nPairs = nTexels / 2;
    for (int i = 0; i < nPairs; ++i)
        for (int c = 0; c < N; ++c)
            pNext[i * N + c] += pSums[2 * i * N + c] + pSums[(2 * i + 1) * N + c];
    if (nTexels % 2 != 0)
        for (int c = 0; c < N; ++c)
            pNext[nPairs * N + c] += pSums[(nTexels - 1) * N + c];
}

} // namespace

void LevelAccumulator::Flush(int k, int nRow) {
    std::vector<std::uint64_t>& sums = m_sums[static_cast<std::size_t>(k - 1)];
    Flush(k, nRow, sums.data());
    std::fill(sums.begin(), sums.end(), 0);
}

void LevelAccumulator::Flush(int k, int nRow, const std::uint64_t* pSums) {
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
    // Whole texels hold a power of two of dots: their means are a shift, not a division.
    const int nWhole = nRows == static_cast<std::uint64_t>(nSide) ? m_nWidth / nSide : 0;
    const int nShift = 2 * k;
    if (n == 1) {
        VectorVariants<&StoreAndPass<1>>::Run(pSums, nWhole, nTexels, nShift, pOut, pNext);
    } else if (n == 3) {
        VectorVariants<&StoreAndPass<3>>::Run(pSums, nWhole, nTexels, nShift, pOut, pNext);
    } else {
        for (int i = 0; i < nTexels; ++i)
            for (int c = 0; c < n; ++c)
                if (pNext) pNext[(i >> 1) * n + c] += pSums[static_cast<std::size_t>(i * n + c)];
    }
    // The texels cut by the job's edges, and every texel of other channel counts.
    const int nFirstCut = (n == 1 || n == 3) ? nWhole : 0;
    for (int i = nFirstCut; i < nTexels && pOut; ++i) {
        const std::uint64_t nCount =
            nRows * static_cast<std::uint64_t>(std::min(nSide, m_nWidth - i * nSide));
        for (int c = 0; c < n; ++c) {
            const std::uint64_t nSum = pSums[static_cast<std::size_t>(i * n + c)];
            pOut[i * n + c] = static_cast<std::uint8_t>((nSum + nCount / 2) / nCount);
        }
    }
}
