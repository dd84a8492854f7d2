#include "reduce/Dither.h"

#include "platform/base/ParallelRows.h"
#include "prn/DotCodes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

int ReadBackStep(unsigned nColorBit) {
    return DotCodes::ReadBackValue(nColorBit, 1);
}

int ReadBackMax(unsigned nColorBit) {
    return DotCodes::ReadBackValue(nColorBit, DotCodes::MaxCode(nColorBit));
}

namespace {

// The shares of a dot's error e (in sixteenths of a dot value): 7/16 to the next dot of the row,
// 3/16 to the dot below behind it, 1/16 to the dot below ahead of it, each rounded towards zero,
// and what is left (about 5/16) to the dot straight below, so that the four add up to e.
constexpr int AheadShare(int e) {
    return e * 7 / 16;
}
constexpr int BehindBelowShare(int e) {
    return e * 3 / 16;
}
constexpr int AheadBelowShare(int e) {
    return e / 16;
}
constexpr int BelowShare(int e) {
    return e - AheadShare(e) - BehindBelowShare(e) - AheadBelowShare(e);
}

// The tables of a depth, pointing at wanted value 0.
struct Lookup {
    const std::int16_t* pCarry;
    const std::uint8_t* pReadBack;
    std::ptrdiff_t nMaxValue;
};

// Where one row's first pass reads and writes.
struct Walk {
    std::uint8_t* pRow;
    const std::int16_t* pIncoming;
    std::int16_t* pWanted;
};

// One dot of the first pass: the value wanted there is written down, the read-back value nearest
// it replaces the dot, and the share of the error carried to the next dot is returned. The carry
// is looked up before anything is stored, so that the next dot's chain does not wait on stores.
inline std::ptrdiff_t StepDot(const Walk& walk, std::ptrdiff_t x, std::ptrdiff_t nCarry,
                              const Lookup& lookup) {
    const std::ptrdiff_t nWanted =
        std::min<std::ptrdiff_t>(walk.pRow[x], lookup.nMaxValue) * 16 + walk.pIncoming[x] + nCarry;
    const std::ptrdiff_t nNextCarry = lookup.pCarry[nWanted];
    walk.pWanted[x] = static_cast<std::int16_t>(nWanted);
    walk.pRow[x] = lookup.pReadBack[nWanted];
    return nNextCarry;
}

// The first pass over nCols dots of a row, or of two rows side by side, in direction nDir from
// the row's first dot in that direction. Two rows are independent chains from dot to dot, each
// filling the other's waits. The carry into a row's first dot is nothing, and the last dot's
// carry falls beyond the edge and is dropped.
template <std::ptrdiff_t nDir>
void WalkRows(const Walk& a, const Walk* pB, std::ptrdiff_t nCols, const Lookup lookup) {
    const std::ptrdiff_t nFirst = nDir > 0 ? 0 : nCols - 1;
    const std::ptrdiff_t nEnd = nDir > 0 ? nCols : -1;
    std::ptrdiff_t nCarryA = 0;
    if (!pB) {
        for (std::ptrdiff_t x = nFirst; x != nEnd; x += nDir)
            nCarryA = StepDot(a, x, nCarryA, lookup);
        return;
    }
    const Walk b = *pB;
    std::ptrdiff_t nCarryB = 0;
    for (std::ptrdiff_t x = nFirst; x != nEnd; x += nDir) {
        nCarryA = StepDot(a, x, nCarryA, lookup);
        nCarryB = StepDot(b, x, nCarryB, lookup);
    }
}

void WalkRows(const Walk& a, const Walk* pB, std::ptrdiff_t nCols, bool bForward,
              const Lookup& lookup) {
    if (bForward)
        WalkRows<1>(a, pB, nCols, lookup);
    else
        WalkRows<-1>(a, pB, nCols, lookup);
}

#if defined(__SSE2__)
// v / 16 rounded towards zero, in eight lanes: negative values are raised by 15 first.
inline __m128i DivideBy16(__m128i v) {
    return _mm_srai_epi16(_mm_add_epi16(v, _mm_srli_epi16(_mm_srai_epi16(v, 15), 12)), 4);
}
#endif

} // namespace

int DiffusionErrorBound(int nStep16) {
    // Inside the range of read-back values a dot's error is at most half a step; outside it, at
    // most what the dot received. A dot receives four shares of four different neighbours' errors,
    // each share as large as it gets when that error is as large as it gets, except the share
    // straight below, whose rounding can make a smaller error give more: take its largest.
    int nBound = nStep16 / 2;
    for (;;) {
        int nLargestBelow = 0;
        for (int e = 0; e <= nBound; ++e)
            nLargestBelow = std::max(nLargestBelow, BelowShare(e));
        const int nReceived =
            AheadShare(nBound) + BehindBelowShare(nBound) + AheadBelowShare(nBound) + nLargestBelow;
        if (nReceived <= nBound) return nBound;
        nBound = nReceived; // grows by at most 2 and then holds
    }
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
    // wanted value stays within the error bound of the read-back values, so that it indexes the
    // tables and fits 16 bits (at one bit a dot: -2040 to 6120).
    const int nStep16 = ReadBackStep(nColorBit) * 16;
    m_nMaxValue = ReadBackMax(nColorBit);
    const int nMax16 = m_nMaxValue * 16;
    m_nBound = DiffusionErrorBound(nStep16);
    // The spreading reaches 8 times an error (7/16 is taken as 8/16 less 1/16).
    CV_Assert(nMax16 + m_nBound <= INT16_MAX && 8 * m_nBound <= INT16_MAX);
    m_carry.resize(static_cast<std::size_t>(nMax16 + 2 * m_nBound + 1));
    m_readBack.resize(m_carry.size());
    for (int v = -m_nBound; v <= nMax16 + m_nBound; ++v) {
        const int nGot =
            std::min((std::clamp(v, 0, nMax16) + nStep16 / 2) / nStep16 * nStep16, nMax16);
        m_carry[static_cast<std::size_t>(v + m_nBound)] =
            static_cast<std::int16_t>(AheadShare(v - nGot));
        m_readBack[static_cast<std::size_t>(v + m_nBound)] = static_cast<std::uint8_t>(nGot / 16);
    }
    m_incoming.assign(nWidth, 0);
    m_wanted.assign(nWidth, 0);
    m_errors.assign(nWidth + 2, 0);
}

bool RowDither::SameKind(const RowDither& other) const {
    return m_bActive && other.m_bActive && m_nWidth == other.m_nWidth &&
           m_nMaxValue == other.m_nMaxValue && m_nBound == other.m_nBound &&
           m_bForward == other.m_bForward;
}

void RowDither::Spread(const std::uint8_t* pRow) {
    const auto nCols = static_cast<std::ptrdiff_t>(m_nWidth);
    std::int16_t* pErr = m_errors.data() + 1; // the guards stay 0: nothing comes from beyond
    const std::int16_t* pWanted = m_wanted.data();
    std::ptrdiff_t x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; x + 8 <= nCols; x += 8) {
        const __m128i got =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pRow + x)), zero);
        const __m128i wanted = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pWanted + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pErr + x),
                         _mm_sub_epi16(wanted, _mm_slli_epi16(got, 4)));
    }
#endif
    for (; x < nCols; ++x)
        pErr[x] = static_cast<std::int16_t>(pWanted[x] - pRow[x] * 16);

    // Each dot of the next row receives the share straight below from the dot above it, the
    // share behind below from the dot after that one and the share ahead below from the dot
    // before it (after and before in this row's direction).
    const std::ptrdiff_t nDir = m_bForward ? 1 : -1;
    std::int16_t* pNext = m_incoming.data();
    x = 0;
#if defined(__SSE2__)
    for (; x + 8 <= nCols; x += 8) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pErr + x));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pErr + x + nDir));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pErr + x - nDir));
        const __m128i ahead = DivideBy16(_mm_sub_epi16(_mm_slli_epi16(here, 3), here));
        const __m128i behindBelow = DivideBy16(_mm_add_epi16(_mm_slli_epi16(here, 1), here));
        const __m128i aheadBelow = DivideBy16(here);
        const __m128i below =
            _mm_sub_epi16(_mm_sub_epi16(here, ahead), _mm_add_epi16(behindBelow, aheadBelow));
        const __m128i fromAfter = DivideBy16(_mm_add_epi16(_mm_slli_epi16(after, 1), after));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pNext + x),
                         _mm_add_epi16(below, _mm_add_epi16(fromAfter, DivideBy16(before))));
    }
#endif
    for (; x < nCols; ++x)
        pNext[x] = static_cast<std::int16_t>(BehindBelowShare(pErr[x + nDir]) +
                                             BelowShare(pErr[x]) + AheadBelowShare(pErr[x - nDir]));
}

void RowDither::NextPair(RowDither& a, std::uint8_t* pA, RowDither& b, std::uint8_t* pB) {
    if (!a.SameKind(b)) {
        a.Next(pA);
        b.Next(pB);
        return;
    }
    const Lookup lookup{a.m_carry.data() + a.m_nBound, a.m_readBack.data() + a.m_nBound,
                        a.m_nMaxValue};
    const Walk walkB{pB, b.m_incoming.data(), b.m_wanted.data()};
    WalkRows({pA, a.m_incoming.data(), a.m_wanted.data()}, &walkB,
             static_cast<std::ptrdiff_t>(a.m_nWidth), a.m_bForward, lookup);
    a.Spread(pA);
    b.Spread(pB);
    a.m_bForward = !a.m_bForward;
    b.m_bForward = !b.m_bForward;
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
    const Lookup lookup{m_carry.data() + m_nBound, m_readBack.data() + m_nBound, m_nMaxValue};
    WalkRows({pRow, m_incoming.data(), m_wanted.data()}, nullptr,
             static_cast<std::ptrdiff_t>(m_nWidth), m_bForward, lookup);
    Spread(pRow);
    m_bForward = !m_bForward;
}
