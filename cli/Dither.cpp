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
    m_bOneBit = ReadBackStep(nColorBit) == m_nMaxValue;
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

// The diffusion of one row, a dot at a time (At, from the row's first dot in its direction to its
// last, then Finish). The error carried to the next dot is kept in a register rather than added
// into pThis and read back, and each entry of the next row's errors is written once, when the
// last of its three shares is known, rather than added to three times: the chain from one dot to
// the next is the longest part of the work. pNext, guard entries included, is wholly written.
struct DiffusionStep {
    std::uint8_t* pRow;
    const int* pThis;
    int* pNext;
    int nCarry = 0;
    int nBehind = 0; // the shares gathered so far for the entry behind the dot
    int nHere = 0;   // and for the dot's own entry

    template <std::ptrdiff_t nDir, class Nearest> void At(std::ptrdiff_t x, Nearest nearest) {
        const int nWanted = std::min<int>(pRow[x], nearest.MaxValue()) * 16 + pThis[x] + nCarry;
        const int nGot = nearest(nWanted);
        pRow[x] = static_cast<std::uint8_t>(nGot >> 4);
        // The shares of neighbours beyond the edges fall on the guard entries and are dropped:
        // handing them on instead piles the edge's error into stray dots.
        const int nErr = nWanted - nGot;
        const int nAhead = nErr * 7 / 16;
        const int nBehindBelow = nErr * 3 / 16;
        const int nAheadBelow = nErr / 16;
        nCarry = nAhead;
        pNext[x - nDir] = nBehind + nBehindBelow;
        nBehind = nHere + (nErr - nAhead - nBehindBelow - nAheadBelow);
        nHere = nAheadBelow;
    }
    // After the row's last dot, at x.
    template <std::ptrdiff_t nDir> void Finish(std::ptrdiff_t x) {
        pNext[x] = nBehind;
        pNext[x + nDir] = nHere;
    }
};

// The read-back value (in sixteenths) nearest a wanted value at one bit a dot: only 0 and 255
// are read back, so one comparison with the midpoint chooses (ties go to the larger, values
// beyond either end land on that end, as the table has them). Constants rather than a look-up
// shorten the chain from one dot to the next and free registers.
struct OneBitNearest {
    static constexpr int MaxValue() { return 255; }
    // The sign of (midpoint - 1 - v) as a mask, not a comparison: a branch on it would be
    // mispredicted at every other dot of a halftone. The wanted values stay far inside int.
    int operator()(int v) const { return ((255 * 8 - 1 - v) >> 31) & (255 * 16); }
};

// The same from the table of every depth.
struct TableNearest {
    const int* pNearest;
    int nMax16;
    int nMaxValue;
    int MaxValue() const { return nMaxValue; }
    int operator()(int v) const { return pNearest[std::clamp(v, 0, nMax16)]; }
};

// nCols dots of a row, or of two rows side by side, in direction nDir from the row's first dot in
// that direction. Two rows are independent chains from dot to dot, each filling the other's
// waits; the steps are copied into locals so that their state stays in registers.
template <std::ptrdiff_t nDir, class Nearest>
void DiffuseRows(DiffusionStep a, DiffusionStep* pB, std::ptrdiff_t nCols, Nearest nearest) {
    const std::ptrdiff_t nFirst = nDir > 0 ? 0 : nCols - 1;
    const std::ptrdiff_t nEnd = nDir > 0 ? nCols : -1;
    if (!pB) {
        for (std::ptrdiff_t x = nFirst; x != nEnd; x += nDir)
            a.At<nDir>(x, nearest);
        a.Finish<nDir>(nEnd - nDir);
        return;
    }
    DiffusionStep b = *pB;
    for (std::ptrdiff_t x = nFirst; x != nEnd; x += nDir) {
        a.At<nDir>(x, nearest);
        b.At<nDir>(x, nearest);
    }
    a.Finish<nDir>(nEnd - nDir);
    b.Finish<nDir>(nEnd - nDir);
}

template <class Nearest>
void DiffuseRows(const DiffusionStep& a, DiffusionStep* pB, std::ptrdiff_t nCols, bool bForward,
                 Nearest nearest) {
    if (bForward)
        DiffuseRows<1>(a, pB, nCols, nearest);
    else
        DiffuseRows<-1>(a, pB, nCols, nearest);
}

} // namespace

template <class Run> void RowDither::WithNearest(Run&& run) const {
    if (m_bOneBit)
        run(OneBitNearest{});
    else
        run(TableNearest{m_nearest.data(), m_nMax16, m_nMaxValue});
}

void RowDither::NextPair(RowDither& a, std::uint8_t* pA, RowDither& b, std::uint8_t* pB) {
    if (!a.m_bActive || !b.m_bActive || a.m_nWidth != b.m_nWidth || a.m_nMax16 != b.m_nMax16 ||
        a.m_bForward != b.m_bForward) {
        a.Next(pA);
        b.Next(pB);
        return;
    }
    // The two rows' chains from dot to dot are independent: run side by side, each fills the
    // other's waits.
    const auto run = [&](auto nearest) {
        DiffusionStep stepB{pB, b.m_errThis.data() + 1, b.m_errNext.data() + 1};
        DiffuseRows({pA, a.m_errThis.data() + 1, a.m_errNext.data() + 1}, &stepB,
                    static_cast<std::ptrdiff_t>(a.m_nWidth), a.m_bForward, nearest);
    };
    a.WithNearest(run);
    for (RowDither* pDither : {&a, &b}) {
        pDither->m_errThis.swap(pDither->m_errNext); // the next row writes every entry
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
    const auto nCols = static_cast<std::ptrdiff_t>(m_nWidth);
    int* pThis = m_errThis.data() + 1;
    int* pNext = m_errNext.data() + 1;
    WithNearest([&](auto nearest) {
        DiffuseRows({pRow, pThis, pNext}, nullptr, nCols, m_bForward, nearest);
    });
    m_errThis.swap(m_errNext); // the next row writes every entry, the guards' shares dropped
    m_bForward = !m_bForward;
}
