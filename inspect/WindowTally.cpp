#include "inspect/WindowTally.h"

#include "inspect/WindowKernels.h"
#include "platform/base/VectorLevel.h"

#include <algorithm>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(TINTARIUM_X86_VECTORS)
#include <immintrin.h>
#endif

namespace {

#if defined(TINTARIUM_X86_VECTORS)
// The layers' sums and inked counts of a run of dots taken 32 at a time with AVX2, and the
// per-dot totals of each 32 in codes.
class Avx2LayerCounts {
public:
    TINTARIUM_TARGET_AVX2 Avx2LayerCounts(int nLayers, unsigned nStep)
        : m_nLayers(nLayers), m_nStep(nStep),
          m_multiplier(_mm256_set1_epi16(static_cast<short>(StepMultiplier(nStep)))) {
        for (int l = 0; l < nLayers; ++l)
            m_sums[l] = m_inked[l] = _mm256_setzero_si256();
    }

    // The totals of dots x to x + 15 into t0 and x + 16 to x + 31 into t1; each layer's dots are
    // also summed and counted when kCount.
    template <bool kCount>
    TINTARIUM_TARGET_AVX2 void Totals(const std::uint8_t* const* ppRows, int x, __m256i& t0,
                                      __m256i& t1) {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i one = _mm256_set1_epi8(1);
        __m256i lo = zero, hi = zero;
        for (int l = 0; l < m_nLayers; ++l) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ppRows[l] + x));
            if (kCount) {
                m_sums[l] = _mm256_add_epi64(m_sums[l], _mm256_sad_epu8(v, zero));
                m_inked[l] =
                    _mm256_add_epi64(m_inked[l], _mm256_sad_epu8(_mm256_min_epu8(v, one), zero));
            }
            lo = _mm256_add_epi16(lo, _mm256_unpacklo_epi8(v, zero));
            hi = _mm256_add_epi16(hi, _mm256_unpackhi_epi8(v, zero));
        }
        if (m_nStep > 1) {
            lo = _mm256_mulhi_epu16(lo, m_multiplier);
            hi = _mm256_mulhi_epu16(hi, m_multiplier);
        }
        // The unpacks work within each 128-bit half: lo holds dots 0-7 and 16-23, hi 8-15 and
        // 24-31.
        t0 = _mm256_permute2x128_si256(lo, hi, 0x20);
        t1 = _mm256_permute2x128_si256(lo, hi, 0x31);
    }

    TINTARIUM_TARGET_AVX2 void AddTo(LayerTally* pLayers) const {
        for (int l = 0; l < m_nLayers; ++l) {
            alignas(32) std::uint64_t lanes[4];
            _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), m_sums[l]);
            pLayers[l].nSum += lanes[0] + lanes[1] + lanes[2] + lanes[3];
            _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), m_inked[l]);
            pLayers[l].nInked += lanes[0] + lanes[1] + lanes[2] + lanes[3];
        }
    }

private:
    int m_nLayers;
    unsigned m_nStep;
    __m256i m_multiplier;
    __m256i m_sums[8];
    __m256i m_inked[8];
};

// SumAndCountLayers below on 32 dots at a time, for the processors that have AVX2: the dots
// [0, returned) done, the rest left to the caller.
TINTARIUM_TARGET_AVX2 int SumAndCountLayersAvx2(const std::uint8_t* const* ppRows, int nLayers,
                                                int nOffset, int n, std::uint16_t* pOut,
                                                LayerTally* pLayers, unsigned nStep) {
    Avx2LayerCounts counts(nLayers, nStep);
    int x = 0;
    for (; x + 32 <= n; x += 32) {
        __m256i t0, t1;
        counts.Totals<true>(ppRows, nOffset + x, t0, t1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pOut + x), t0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pOut + x + 16), t1);
    }
    counts.AddTo(pLayers);
    return x;
}

// The same, the totals in codes going straight into 16-bit column sums: each takes out the total
// in pSlot and takes in the new one, which pSlot then keeps (the usual step of a window sliding
// down). The layers' figures go into pLayers when kCount.
template <bool kCount>
TINTARIUM_TARGET_AVX2 int ReplaceLayerTotalsAvx2(const std::uint8_t* const* ppRows, int nLayers,
                                                 int nOffset, int n, std::uint16_t* pColumn,
                                                 std::uint16_t* pSlot, LayerTally* pLayers,
                                                 unsigned nStep) {
    Avx2LayerCounts counts(nLayers, nStep);
    int x = 0;
    for (; x + 32 <= n; x += 32) {
        __m256i t0, t1;
        counts.Totals<kCount>(ppRows, nOffset + x, t0, t1);
        __m256i* pC = reinterpret_cast<__m256i*>(pColumn + x);
        __m256i* pS = reinterpret_cast<__m256i*>(pSlot + x);
        const __m256i c0 = _mm256_loadu_si256(pC), c1 = _mm256_loadu_si256(pC + 1);
        const __m256i s0 = _mm256_loadu_si256(pS), s1 = _mm256_loadu_si256(pS + 1);
        _mm256_storeu_si256(pC, _mm256_sub_epi16(_mm256_add_epi16(c0, t0), s0));
        _mm256_storeu_si256(pC + 1, _mm256_sub_epi16(_mm256_add_epi16(c1, t1), s1));
        _mm256_storeu_si256(pS, t0);
        _mm256_storeu_si256(pS + 1, t1);
    }
    if (kCount) counts.AddTo(pLayers);
    return x;
}

// The dots [0, returned) a vector variant does of the layers' totals and figures; the plain one
// does none, leaving all to the passes below.
using LayerTotalSteps = int (*)(const std::uint8_t* const*, int, int, int, std::uint16_t*,
                                LayerTally*, unsigned);
using ReplaceSteps = int (*)(const std::uint8_t* const*, int, int, int, std::uint16_t*,
                             std::uint16_t*, LayerTally*, unsigned);
#endif

// SumLayerRows for dots that are also counted: each layer's figures into pLayers too, reading each
// dot once.
void SumAndCountLayers(const std::uint8_t* const* ppRows, int nLayers, int nOffset, int n,
                       std::uint16_t* pOut, LayerTally* pLayers, unsigned nStep) {
    int x = 0;
#if defined(TINTARIUM_X86_VECTORS)
    if (const LayerTotalSteps steps = Chosen<LayerTotalSteps>(nullptr, SumAndCountLayersAvx2))
        x = steps(ppRows, nLayers, nOffset, n, pOut, pLayers, nStep);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi8(1);
    __m128i sums[8], inked[8];
    for (int l = 0; l < nLayers; ++l)
        sums[l] = inked[l] = zero;
    const __m128i multiplier = _mm_set1_epi16(static_cast<short>(StepMultiplier(nStep)));
    for (; x + 16 <= n; x += 16) {
        __m128i lo = zero, hi = zero;
        for (int l = 0; l < nLayers; ++l) {
            const __m128i v =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(ppRows[l] + nOffset + x));
            sums[l] = _mm_add_epi64(sums[l], _mm_sad_epu8(v, zero));
            inked[l] = _mm_add_epi64(inked[l], _mm_sad_epu8(_mm_min_epu8(v, one), zero));
            lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(v, zero));
            hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(v, zero));
        }
        if (nStep > 1) {
            lo = _mm_mulhi_epu16(lo, multiplier);
            hi = _mm_mulhi_epu16(hi, multiplier);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + x), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + x + 8), hi);
    }
    for (int l = 0; l < nLayers; ++l) {
        alignas(16) std::uint64_t lanes[2];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sums[l]);
        pLayers[l].nSum += lanes[0] + lanes[1];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), inked[l]);
        pLayers[l].nInked += lanes[0] + lanes[1];
    }
#endif
    for (; x < n; ++x) {
        std::uint32_t t = 0;
        for (int l = 0; l < nLayers; ++l) {
            const std::uint8_t v = ppRows[l][nOffset + x];
            t += v;
            pLayers[l].nSum += v;
            pLayers[l].nInked += v != 0;
        }
        pOut[x] = static_cast<std::uint16_t>(nStep > 1 ? (t * StepMultiplier(nStep)) >> 16 : t);
    }
}

// One row of a one-dot window over n dots: each layer's figures into pLayers (when given), and
// the largest per-dot total and the dots whose total is above nLimit, reading each dot once.
void TallyDots(const std::uint8_t* const* ppRows, int nLayers, int nOffset, int n,
               LayerTally* pLayers, std::uint32_t nLimit, std::uint32_t& nMax,
               std::uint32_t& nAbove) {
    int x = 0;
    std::uint32_t m = 0, a = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi8(1);
    // Totals are at most 8 x 255, so signed 16-bit compares hold them.
    const __m128i limit =
        _mm_set1_epi16(static_cast<short>(std::min<std::uint32_t>(nLimit, 32767)));
    __m128i sums[8], inked[8];
    for (int l = 0; l < nLayers; ++l)
        sums[l] = inked[l] = zero;
    __m128i best = zero, above = zero;
    for (; x + 16 <= n; x += 16) {
        __m128i lo = zero, hi = zero;
        for (int l = 0; l < nLayers; ++l) {
            const __m128i v =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(ppRows[l] + nOffset + x));
            if (pLayers) {
                sums[l] = _mm_add_epi64(sums[l], _mm_sad_epu8(v, zero));
                inked[l] = _mm_add_epi64(inked[l], _mm_sad_epu8(_mm_min_epu8(v, one), zero));
            }
            lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(v, zero));
            hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(v, zero));
        }
        best = _mm_max_epi16(best, _mm_max_epi16(lo, hi));
        // Each compare gives -1 for a dot above: subtracting counts it (at most 2 a lane a step,
        // so 16-bit lanes are emptied into 64 bits every 16384 steps).
        above = _mm_sub_epi16(above, _mm_cmpgt_epi16(lo, limit));
        above = _mm_sub_epi16(above, _mm_cmpgt_epi16(hi, limit));
        if ((x & ((1 << 18) - 16)) == ((1 << 18) - 16) || x + 32 > n) {
            alignas(16) std::uint16_t lanes[8];
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), above);
            for (std::uint16_t c : lanes)
                a += c;
            above = zero;
        }
    }
    alignas(16) std::uint16_t best16[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(best16), best);
    for (std::uint16_t v : best16)
        m = std::max<std::uint32_t>(m, v);
    if (pLayers)
        for (int l = 0; l < nLayers; ++l) {
            alignas(16) std::uint64_t lanes[2];
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sums[l]);
            pLayers[l].nSum += lanes[0] + lanes[1];
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), inked[l]);
            pLayers[l].nInked += lanes[0] + lanes[1];
        }
#endif
    for (; x < n; ++x) {
        std::uint32_t t = 0;
        for (int l = 0; l < nLayers; ++l) {
            const std::uint8_t v = ppRows[l][nOffset + x];
            t += v;
            if (pLayers) {
                pLayers[l].nSum += v;
                pLayers[l].nInked += v != 0;
            }
        }
        m = std::max(m, t);
        a += t > nLimit;
    }
    nMax = m;
    nAbove = a;
}

// The value v must exceed to be over the limit: 100 v > scaled limit x dots.
std::uint32_t Threshold(std::uint64_t nScaledLimit, std::uint64_t nDots) {
    const std::uint64_t t = nScaledLimit * nDots / 100;
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(t, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace

WindowTally::WindowTally(int nJobWidth, int nJobHeight, int nLayers, int nX, int nY, int nWidth,
                         int nHeight, int nHalf, std::uint64_t nScaledLimit, unsigned nStep)
    : m_nJobWidth(nJobWidth), m_nJobHeight(nJobHeight), m_nLayers(nLayers), m_nX(nX), m_nY(nY),
      m_nWidth(nWidth), m_nHeight(nHeight), m_nHalf(nHalf), m_nScaledLimit(nScaledLimit),
      m_nStep(std::clamp(nStep, 1u, 255u)) {
    // The most codes a window holds: every dot of every layer at the largest code.
    const std::uint64_t nSide = 2 * static_cast<std::uint64_t>(nHalf) + 1;
    m_bNarrow =
        nHalf > 0 && nSide * nSide * static_cast<std::uint64_t>(nLayers) * (255 / m_nStep) <=
                         std::numeric_limits<std::int16_t>::max();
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
    if (m_bNarrow) {
        m_column16.assign(nCols, 0);
        m_windows16.resize(nCols);
        m_scratch16.resize(2 * nCols);
        m_new.resize(nCols);
    } else if (nHalf > 0) {
        m_column.assign(nCols, 0);
        m_prefix.resize(nCols + 1);
        m_new.resize(nCols);
    }
}

void WindowTally::RowTotals(const std::uint8_t* const* ppRows, std::uint16_t* pOut,
                            LayerTally* pLayers) const {
    // Narrow sums are in codes: the dot values divided by the step.
    const unsigned nStep = m_bNarrow ? m_nStep : 1;
    const auto sum = [&](int nOffset, int n, std::uint16_t* p) {
        SumLayerRows(ppRows, m_nLayers, nOffset, n, p);
        if (nStep > 1) DivideTotals(p, n, nStep);
    };
    if (!pLayers) {
        sum(m_nLeft, m_nCols, pOut);
        return;
    }
    // The window's margins beside the counted columns are summed only.
    const int nBefore = m_nX - m_nLeft;
    const int nAfter = m_nCols - nBefore - m_nWidth;
    sum(m_nLeft, nBefore, pOut);
    SumAndCountLayers(ppRows, m_nLayers, m_nX, m_nWidth, pOut + nBefore, pLayers, nStep);
    sum(m_nX + m_nWidth, nAfter, pOut + nBefore + m_nWidth);
}

void WindowTally::ReplaceRowNarrow(const std::uint8_t* const* ppRows, std::uint16_t* pSlot,
                                   LayerTally* pLayers) {
    // Columns [nBegin, nBegin + n) of the table, counted with pCounted.
    const auto replace = [&](int nBegin, int n, LayerTally* pCounted) {
        const int nOffset = m_nLeft + nBegin;
        std::uint16_t* pColumn = m_column16.data() + nBegin;
        std::uint16_t* pOld = pSlot + nBegin;
        int nDone = 0;
#if defined(TINTARIUM_X86_VECTORS)
        const ReplaceSteps steps = Chosen<ReplaceSteps>(
            nullptr, pCounted ? ReplaceLayerTotalsAvx2<true> : ReplaceLayerTotalsAvx2<false>);
        if (steps) nDone = steps(ppRows, m_nLayers, nOffset, n, pColumn, pOld, pCounted, m_nStep);
#endif
        // The rest by the separate passes.
        std::uint16_t* pNew = m_new.data() + nBegin + nDone;
        const int nRest = n - nDone;
        if (pCounted) {
            SumAndCountLayers(ppRows, m_nLayers, nOffset + nDone, nRest, pNew, pCounted, m_nStep);
        } else {
            SumLayerRows(ppRows, m_nLayers, nOffset + nDone, nRest, pNew);
            if (m_nStep > 1) DivideTotals(pNew, nRest, m_nStep);
        }
        ReplaceTotals(pColumn + nDone, pOld + nDone, pNew, nRest);
    };
    if (!pLayers) {
        replace(0, m_nCols, nullptr);
        return;
    }
    // The window's margins beside the counted columns are summed only.
    const int nBefore = m_nX - m_nLeft;
    replace(0, nBefore, nullptr);
    replace(nBefore, m_nWidth, pLayers);
    replace(nBefore + m_nWidth, m_nCols - nBefore - m_nWidth, nullptr);
}

void WindowTally::Subtract(int y) {
    if (m_bNarrow)
        SubtractTotals(m_column16.data(), Slot(y), m_nCols);
    else
        SubtractTotals(m_column.data(), Slot(y), m_nCols);
}

void WindowTally::AddToColumns(const std::uint16_t* pT) {
    if (m_bNarrow)
        AddTotals(m_column16.data(), pT, m_nCols);
    else
        AddTotals(m_column.data(), pT, m_nCols);
}

void WindowTally::ReplaceInColumns(std::uint16_t* pSlot, const std::uint16_t* pNew) {
    if (m_bNarrow)
        ReplaceTotals(m_column16.data(), pSlot, pNew, m_nCols);
    else
        ReplaceTotals(m_column.data(), pSlot, pNew, m_nCols);
}
void WindowTally::AddRow(int y, const std::uint8_t* const* ppRows, LayerTally* pLayers) {
    const int h = m_nHalf;
    LayerTally* pCounted = y >= m_nY && y < m_nY + m_nHeight ? pLayers : nullptr;
    m_nNextIn = y + 1;
    if (h == 0) {
        // 100 v > scaled limit <=> v > floor(scaled limit / 100) for whole v.
        const std::uint32_t nLimit = Threshold(m_nScaledLimit, 1);
        std::uint32_t nMax = 0, nAbove = 0;
        TallyDots(ppRows, m_nLayers, m_nX, m_nWidth, pCounted, nLimit, nMax, nAbove);
        m_tally.Offer(nMax, 1);
        m_tally.nAbove += nAbove;
        return;
    }

    // The row that shares this row's slot leaves the column sums before it is overwritten.
    std::uint16_t* pT = Slot(y);
    if (m_nLow == y - (2 * h + 1)) {
        // The usual step: the row leaving the sums is the one whose slot this row takes, so
        // one pass takes it out, puts this row in and keeps this row's totals.
        if (m_bNarrow) {
            ReplaceRowNarrow(ppRows, pT, pCounted);
        } else {
            std::uint16_t* pNew = m_new.data();
            RowTotals(ppRows, pNew, pCounted);
            ReplaceInColumns(pT, pNew);
        }
        ++m_nLow;
    } else {
        while (m_nLow <= y - (2 * h + 1))
            Subtract(m_nLow++);
        RowTotals(ppRows, pT, pCounted);
        AddToColumns(pT);
    }
    // A tallied row is complete once its window's last row is in, or the job's last row is.
    while (m_nNextOut < m_nY + m_nHeight &&
           (std::int64_t{m_nNextOut} + h <= y || y == m_nJobHeight - 1)) {
        while (m_nLow < m_nNextOut - h)
            Subtract(m_nLow++);
        if (m_bNarrow)
            TallyRowNarrow();
        else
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
    RunningSums(pColumn, m_nCols, pPrefix);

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
    WindowMaxAndAbove(pHigh, pLow, std::max(n, 0), nLimit, nMax, nAbove);
    if (n > 0) tally.Offer(nMax, nDots);
    tally.nAbove += nAbove;
    for (int x = std::max(nInnerEnd, m_nX); x < m_nX + m_nWidth; ++x)
        clipped(x);
}

void WindowTally::TallyRowNarrow() {
    const int h = m_nHalf;
    const int nSide = 2 * h + 1;
    const int nRows = m_nNextIn - m_nLow;
    const std::uint16_t* pColumn = m_column16.data();
    const int nWidth = m_nJobWidth;
    const std::uint64_t nStep = m_nStep;
    const int nInnerBegin = std::max(m_nX, h);
    const int nInnerEnd = std::max(nInnerBegin, std::min(m_nX + m_nWidth, nWidth - h));
    TotalTally& tally = m_tally;

    // Windows that the job's edges clip, dots from left to right: their columns [a, b) only
    // grow at either end, so each sum follows from the last.
    const auto clipped = [&](int xBegin, int xEnd) {
        int a = std::max(0, xBegin - h), b = a;
        std::uint64_t nCodes = 0;
        for (int x = xBegin; x < xEnd; ++x) {
            const int na = std::max(0, x - h);
            const int nb =
                static_cast<int>(std::min<std::int64_t>(nWidth, std::int64_t{x} + h + 1));
            for (; b < nb; ++b)
                nCodes += pColumn[b - m_nLeft];
            for (; a < na; ++a)
                nCodes -= pColumn[a - m_nLeft];
            const std::uint64_t nSum = nCodes * nStep;
            const std::uint64_t nDots = static_cast<std::uint64_t>(nRows) * (b - a);
            tally.Offer(nSum, nDots);
            tally.nAbove += nSum * 100 > m_nScaledLimit * nDots;
        }
    };
    clipped(m_nX, std::min(nInnerBegin, m_nX + m_nWidth));

    const int n = nInnerEnd - nInnerBegin;
    if (n > 0) {
        // The window of dot x covers columns [x - h, x + h]; in 16 bits, as every window's codes
        // fit in 15.
        const std::uint16_t* pFirst = pColumn + (nInnerBegin - h - m_nLeft);
        const std::uint64_t nDots = static_cast<std::uint64_t>(nRows) * nSide;
        // Codes c are over the limit when 100 c step > scaled limit x dots.
        const std::uint16_t nLimit = static_cast<std::uint16_t>(std::min<std::uint64_t>(
            m_nScaledLimit * nDots / (100 * nStep), std::numeric_limits<std::uint16_t>::max()));
        std::uint32_t nMax = 0, nAbove = 0;
        if (!SmallWindowMaxAndAbove(pFirst, n, nSide, nLimit, nMax, nAbove)) {
            std::uint16_t* pWindows = m_windows16.data();
            RunSums(pFirst, n + nSide - 1, nSide, pWindows, m_scratch16.data(),
                    m_scratch16.data() + m_nCols);
            WindowMaxAndAbove(pWindows, n, nLimit, nMax, nAbove);
        }
        tally.Offer(nMax * nStep, nDots);
        tally.nAbove += nAbove;
    }
    clipped(std::max(nInnerEnd, m_nX), m_nX + m_nWidth);
}
