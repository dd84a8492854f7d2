#include "reduce/ToneComparison.h"

#include "platform/base/VectorVariants.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The sums of kSide columns from each column on, the side known to the compiler so that the
// columns are added in registers, many windows to a vector.
template <int kSide, class T>
TINTARIUM_INLINE_LOOP void FixedWindowSums(const std::int16_t* pColumns, int n, T* pOut) {
    // Sixteen windows at a time, summed across in registers: one vector of sums.
    constexpr int kLanes = 16;
    int x = 0;
    for (; x + kLanes <= n; x += kLanes) {
        T sums[kLanes] = {};
        for (int k = 0; k < kSide; ++k)
            for (int j = 0; j < kLanes; ++j)
                sums[j] = static_cast<T>(sums[j] + pColumns[x + j + k]);
        for (int j = 0; j < kLanes; ++j)
            pOut[x + j] = sums[j];
    }
    for (; x < n; ++x) {
        T nSum = 0;
        for (int k = 0; k < kSide; ++k)
            nSum = static_cast<T>(nSum + pColumns[x + k]);
        pOut[x] = nSum;
    }
}

template <class T>
TINTARIUM_INLINE_LOOP void WindowSumsLoop(const std::int16_t* pColumns, int n, int nSide, T* pOut) {
    switch (nSide) {
    case 3:
        return FixedWindowSums<3, T>(pColumns, n, pOut);
    case 5:
        return FixedWindowSums<5, T>(pColumns, n, pOut);
    case 7:
        return FixedWindowSums<7, T>(pColumns, n, pOut);
    case 9:
        return FixedWindowSums<9, T>(pColumns, n, pOut);
    case 11:
        return FixedWindowSums<11, T>(pColumns, n, pOut);
    case 13:
        return FixedWindowSums<13, T>(pColumns, n, pOut);
    case 15:
        return FixedWindowSums<15, T>(pColumns, n, pOut);
    default: {
        // Wider windows slide: a column comes in, one leaves.
        T nSum = 0;
        for (int k = 0; k < nSide; ++k)
            nSum = static_cast<T>(nSum + pColumns[k]);
        for (int x = 0; x < n; ++x) {
            pOut[x] = nSum;
            nSum = static_cast<T>(nSum + pColumns[x + nSide] - pColumns[x]);
        }
    }
    }
}

// Whether any of n sums lies beyond +-nLimit.
template <class T> TINTARIUM_INLINE_LOOP bool AnyBeyondLoop(const T* pSums, int n, T nLimit) {
    T nBeyond = 0;
    for (int x = 0; x < n; ++x)
        nBeyond |= (pSums[x] > nLimit) | (pSums[x] < -nLimit);
    return nBeyond != 0;
}

TINTARIUM_INLINE_LOOP void AddDifferencesLoop(const std::uint8_t* pA, const std::uint8_t* pB, int n,
                                              std::int16_t* pNew, std::int16_t* pSums) {
    for (int x = 0; x < n; ++x) {
        pNew[x] = static_cast<std::int16_t>(pA[x] - pB[x]);
        pSums[x] = static_cast<std::int16_t>(pSums[x] + pNew[x]);
    }
}

// The new row's differences take the leaving row's slot: one pass over the sums for both.
TINTARIUM_INLINE_LOOP void ReplaceDifferencesLoop(const std::uint8_t* pA, const std::uint8_t* pB,
                                                  int n, std::int16_t* pSlot, std::int16_t* pSums) {
    for (int x = 0; x < n; ++x) {
        const auto d = static_cast<std::int16_t>(pA[x] - pB[x]);
        pSums[x] = static_cast<std::int16_t>(pSums[x] + d - pSlot[x]);
        pSlot[x] = d;
    }
}

TINTARIUM_INLINE_LOOP void RemoveDifferencesLoop(const std::int16_t* pOld, int n,
                                                 std::int16_t* pSums) {
    for (int x = 0; x < n; ++x)
        pSums[x] = static_cast<std::int16_t>(pSums[x] - pOld[x]);
}

} // namespace

ToneComparison::ToneComparison(int nPlates, int nRows, int nCommonWidth, int nSide, double dTone,
                               int nTopKey)
    : m_nPlates(nPlates), m_nRows(nRows), m_nWidth(nCommonWidth), m_nSide(nSide),
      m_nHalf(nSide / 2), m_dLimit(dTone * nTopKey) {
    const std::size_t nRow = static_cast<std::size_t>(nCommonWidth);
    m_ring.assign(static_cast<std::size_t>(nPlates) * static_cast<std::size_t>(nSide) * nRow, 0);
    // Each plate's column sums with a blank margin of half a window either side.
    m_nSumsStride = nRow + 2 * static_cast<std::size_t>(m_nHalf);
    m_sums.assign(static_cast<std::size_t>(nPlates) * m_nSumsStride, 0);
    m_bNarrowWindows = std::int64_t{nTopKey} * nSide * nSide <= 32767;
    // Scratch of each plate's own, so that plates can be compared on threads of their own.
    if (m_bNarrowWindows)
        m_narrowSums.resize(static_cast<std::size_t>(nPlates) * nRow);
    else
        m_windowSums.resize(static_cast<std::size_t>(nPlates) * nRow);
    m_window.assign(static_cast<std::size_t>(nPlates) * 2, 0);
    for (int p = 0; p < nPlates; ++p)
        m_window[static_cast<std::size_t>(p) * 2 + 1] = -1; // no rows yet
}

const std::int16_t* ToneComparison::DifferenceRow(int nPlate, int y) const {
    const std::size_t nSlot = static_cast<std::size_t>(nPlate) * static_cast<std::size_t>(m_nSide) +
                              static_cast<std::size_t>(y % m_nSide);
    return &m_ring[nSlot * static_cast<std::size_t>(m_nWidth)];
}

void ToneComparison::AddRow(int nPlate, int y, const std::uint8_t* pKeysA,
                            const std::uint8_t* pKeysB) {
    std::int16_t* pSums = Sums(nPlate);
    int& nFirst = m_window[static_cast<std::size_t>(nPlate) * 2];
    int& nLast = m_window[static_cast<std::size_t>(nPlate) * 2 + 1];
    auto* pNew = const_cast<std::int16_t*>(DifferenceRow(nPlate, y));
    if (nLast - nFirst + 1 == m_nSide) {
        // The row leaving the window holds the slot row y takes.
        VectorVariants<&ReplaceDifferencesLoop>::Run(pKeysA, pKeysB, m_nWidth, pNew, pSums);
        ++nFirst;
    } else {
        VectorVariants<&AddDifferencesLoop>::Run(pKeysA, pKeysB, m_nWidth, pNew, pSums);
    }
    nLast = y;
}

int ToneComparison::NextCentre(int y, bool bLast) {
    if (m_nNextCentre >= m_nRows) return -1;
    if (!bLast && m_nNextCentre + m_nHalf > y) return -1;
    return m_nNextCentre++;
}

std::int16_t* ToneComparison::Sums(int nPlate) {
    return &m_sums[static_cast<std::size_t>(nPlate) * m_nSumsStride +
                   static_cast<std::size_t>(m_nHalf)];
}

void ToneComparison::ChangedAt(int nPlate, int yc, std::vector<int>& at,
                               std::vector<bool>& moreInA) {
    std::int16_t* pSums = Sums(nPlate);
    int& nFirst = m_window[static_cast<std::size_t>(nPlate) * 2];
    const int nLast = m_window[static_cast<std::size_t>(nPlate) * 2 + 1];
    // Rows above the centre's window leave (at the bottom edge, where no row comes to push them).
    while (nFirst < yc - m_nHalf && nFirst <= nLast) {
        VectorVariants<&RemoveDifferencesLoop>::Run(DifferenceRow(nPlate, nFirst), m_nWidth, pSums);
        ++nFirst;
    }
    const int nRows = std::min(nLast, yc + m_nHalf) - std::max(nFirst, yc - m_nHalf) + 1;
    // Every window's sum, over the blank margins at the edges.
    if (m_bNarrowWindows) {
        std::int16_t* pWindows =
            &m_narrowSums[static_cast<std::size_t>(nPlate) * static_cast<std::size_t>(m_nWidth)];
        VectorVariants<&WindowSumsLoop<std::int16_t>>::Run(pSums - m_nHalf, m_nWidth, m_nSide,
                                                           pWindows);
        FindChanged<std::int16_t>(pWindows, nRows, at, moreInA);
    } else {
        std::int32_t* pWindows =
            &m_windowSums[static_cast<std::size_t>(nPlate) * static_cast<std::size_t>(m_nWidth)];
        VectorVariants<&WindowSumsLoop<std::int32_t>>::Run(pSums - m_nHalf, m_nWidth, m_nSide,
                                                           pWindows);
        FindChanged<std::int32_t>(pWindows, nRows, at, moreInA);
    }
}

template <class T>
void ToneComparison::FindChanged(const T* pWindows, int nRows, std::vector<int>& at,
                                 std::vector<bool>& moreInA) const {
    // The largest difference of key sums that is no change: the window's dots (cut at the edges)
    // times the tolerance, in keys.
    const auto limit = [&](int x) {
        const int w = std::min(m_nWidth - 1, x + m_nHalf) - std::max(0, x - m_nHalf) + 1;
        // Whole numbers multiplied first and divided once: a limit that is a whole number comes
        // out exactly, so a difference of exactly the tolerance is no change.
        return static_cast<std::int64_t>(std::floor(m_dLimit * w * nRows / 100.0));
    };
    const auto check = [&](int x, std::int64_t nLimit) {
        const std::int64_t nSum = pWindows[x];
        if (nSum > nLimit || nSum < -nLimit) {
            at.push_back(x);
            moreInA.push_back(nSum > 0);
        }
    };
    const int nEdge = std::min(m_nHalf, m_nWidth);
    for (int x = 0; x < nEdge; ++x)
        check(x, limit(x));
    // Inside, one limit for all; blocks of dots with no change are passed over at once.
    const std::int64_t nInside = limit(m_nWidth / 2);
    constexpr int kBlock = 256;
    for (int x0 = nEdge; x0 < m_nWidth - m_nHalf; x0 += kBlock) {
        const int n = std::min(kBlock, m_nWidth - m_nHalf - x0);
        if (!VectorVariants<&AnyBeyondLoop<T>>::Run(pWindows + x0, n, static_cast<T>(nInside)))
            continue;
        for (int x = x0; x < x0 + n; ++x)
            check(x, nInside);
    }
    for (int x = std::max(nEdge, m_nWidth - m_nHalf); x < m_nWidth; ++x)
        check(x, limit(x));
}
