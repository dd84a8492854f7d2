#include "cli/Dither.h"

#include "platform/base/ParallelRows.h"
#include "prn/DotCodes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

int ReadBackStep(unsigned nColorBit) {
    return DotCodes::ReadBackValue(nColorBit, 1);
}

int ReadBackMax(unsigned nColorBit) {
    return DotCodes::ReadBackValue(nColorBit, DotCodes::MaxCode(nColorBit));
}

void DitherLayer(cv::Mat& layer, unsigned nColorBit) {
    CV_Assert(layer.type() == CV_8UC1);
    if (nColorBit >= 8 || layer.empty()) return;
    RowDither dither(static_cast<std::size_t>(layer.cols), nColorBit);
    for (int y = 0; y < layer.rows; ++y)
        dither.Next(layer.ptr<std::uint8_t>(y));
}

RowDither::RowDither(std::size_t nWidth, unsigned nColorBit)
    : m_nWidth(nWidth), m_bActive(nColorBit < 8 && ReadBackStep(nColorBit) > 0) {
    if (!m_bActive) return;
    // Values and errors are kept in sixteenths of a dot value, so the shares are whole numbers.
    // Dot values above the largest read-back value are taken as that value first; then every
    // wanted value stays within reach of the read-back values and the error stays bounded.
    const int nStep16 = ReadBackStep(nColorBit) * 16;
    m_nMaxValue = ReadBackMax(nColorBit);
    m_nMax16 = m_nMaxValue * 16;
    // The nearest read-back value of each wanted value (ties go to the larger), looked up rather
    // than divided out at every dot.
    m_nearest.resize(static_cast<std::size_t>(m_nMax16) + 1);
    for (int v = 0; v <= m_nMax16; ++v)
        m_nearest[static_cast<std::size_t>(v)] =
            std::min((v + nStep16 / 2) / nStep16 * nStep16, m_nMax16);
    m_errThis.assign(nWidth + 2, 0);
    m_errNext.assign(nWidth + 2, 0);
}

namespace {

// One row of the diffusion; nearest(v) is the read-back value (in sixteenths) nearest the wanted
// value v.
template <class Nearest>
void DiffuseRow(std::uint8_t* pRow, const int* pThis, int* pNext, std::ptrdiff_t nCols,
                bool bForward, int nMaxValue, Nearest nearest) {
    const std::ptrdiff_t nDir = bForward ? 1 : -1;
    std::ptrdiff_t x = bForward ? 0 : nCols - 1;
    // The error carried to the next dot of the row is kept here rather than added into pThis
    // and read back: the chain from one dot to the next is the longest part of the work.
    int nCarry = 0;
    for (std::ptrdiff_t i = 0; i < nCols; ++i, x += nDir) {
        const int nWanted = std::min<int>(pRow[x], nMaxValue) * 16 + pThis[x] + nCarry;
        const int nGot = nearest(nWanted);
        pRow[x] = static_cast<std::uint8_t>(nGot >> 4);
        // The shares of neighbours beyond the edges fall on the guard entries and are dropped:
        // handing them on instead piles the edge's error into stray dots.
        const int nErr = nWanted - nGot;
        const int nAhead = nErr * 7 / 16;
        const int nBehindBelow = nErr * 3 / 16;
        const int nAheadBelow = nErr / 16;
        nCarry = nAhead;
        pNext[x - nDir] += nBehindBelow;
        pNext[x + nDir] += nAheadBelow;
        pNext[x] += nErr - nAhead - nBehindBelow - nAheadBelow;
    }
}

// A dot of the diffusion at x: what one step of DiffuseRow does, for one of the rows that
// DiffuseTwoRows runs side by side.
struct DiffusionStep {
    std::uint8_t* pRow;
    const int* pThis;
    int* pNext;
    int nCarry = 0;

    template <class Nearest>
    void At(std::ptrdiff_t x, std::ptrdiff_t nDir, int nMaxValue, Nearest nearest) {
        const int nWanted = std::min<int>(pRow[x], nMaxValue) * 16 + pThis[x] + nCarry;
        const int nGot = nearest(nWanted);
        pRow[x] = static_cast<std::uint8_t>(nGot >> 4);
        const int nErr = nWanted - nGot;
        const int nAhead = nErr * 7 / 16;
        const int nBehindBelow = nErr * 3 / 16;
        const int nAheadBelow = nErr / 16;
        nCarry = nAhead;
        pNext[x - nDir] += nBehindBelow;
        pNext[x + nDir] += nAheadBelow;
        pNext[x] += nErr - nAhead - nBehindBelow - nAheadBelow;
    }
};

} // namespace

void RowDither::NextPair(RowDither& a, std::uint8_t* pA, RowDither& b, std::uint8_t* pB) {
    if (!a.m_bActive || !b.m_bActive || a.m_nWidth != b.m_nWidth || a.m_nMax16 != b.m_nMax16 ||
        a.m_bForward != b.m_bForward) {
        a.Next(pA);
        b.Next(pB);
        return;
    }
    // The two rows' chains from dot to dot are independent: run side by side, each fills the
    // other's waits.
    const int* pNearest = a.m_nearest.data();
    const int nMax16 = a.m_nMax16;
    const auto nearest = [pNearest, nMax16](int v) { return pNearest[std::clamp(v, 0, nMax16)]; };
    DiffusionStep stepA{pA, a.m_errThis.data() + 1, a.m_errNext.data() + 1};
    DiffusionStep stepB{pB, b.m_errThis.data() + 1, b.m_errNext.data() + 1};
    const auto nCols = static_cast<std::ptrdiff_t>(a.m_nWidth);
    const std::ptrdiff_t nDir = a.m_bForward ? 1 : -1;
    std::ptrdiff_t x = a.m_bForward ? 0 : nCols - 1;
    for (std::ptrdiff_t i = 0; i < nCols; ++i, x += nDir) {
        stepA.At(x, nDir, a.m_nMaxValue, nearest);
        stepB.At(x, nDir, b.m_nMaxValue, nearest);
    }
    for (RowDither* pDither : {&a, &b}) {
        pDither->m_errThis.swap(pDither->m_errNext);
        std::fill(pDither->m_errNext.begin(), pDither->m_errNext.end(), 0);
        pDither->m_bForward = !pDither->m_bForward;
    }
}

void DitherLayers(std::vector<cv::Mat>& layers, unsigned nColorBit) {
    const std::size_t nPairs = (layers.size() + 1) / 2;
    if (layers.empty() || nColorBit >= 8) return;
    ForRowsInParallel(nPairs, layers[0].total() * 2, [&](std::size_t nBegin, std::size_t nEnd) {
        for (std::size_t n = nBegin; n < nEnd; ++n) {
            cv::Mat& a = layers[2 * n];
            if (2 * n + 1 == layers.size() || layers[2 * n + 1].size() != a.size()) {
                DitherLayer(a, nColorBit);
                if (2 * n + 1 < layers.size()) DitherLayer(layers[2 * n + 1], nColorBit);
                continue;
            }
            cv::Mat& b = layers[2 * n + 1];
            CV_Assert(a.type() == CV_8UC1 && b.type() == CV_8UC1);
            RowDither ditherA(static_cast<std::size_t>(a.cols), nColorBit);
            RowDither ditherB(static_cast<std::size_t>(b.cols), nColorBit);
            for (int y = 0; y < a.rows; ++y)
                RowDither::NextPair(ditherA, a.ptr<std::uint8_t>(y), ditherB,
                                    b.ptr<std::uint8_t>(y));
        }
    });
}

void RowDither::Next(std::uint8_t* pRow) {
    if (!m_bActive) return;
    const int* pNearest = m_nearest.data();
    const int nMax16 = m_nMax16;
    const auto nCols = static_cast<std::ptrdiff_t>(m_nWidth);
    int* pThis = m_errThis.data() + 1;
    int* pNext = m_errNext.data() + 1;
    DiffuseRow(pRow, pThis, pNext, nCols, m_bForward, m_nMaxValue,
               [pNearest, nMax16](int v) { return pNearest[std::clamp(v, 0, nMax16)]; });
    m_errThis.swap(m_errNext);
    std::fill(m_errNext.begin(), m_errNext.end(), 0); // also drops what the guards collected
    m_bForward = !m_bForward;
}
