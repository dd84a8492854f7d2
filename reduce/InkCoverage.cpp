#include "reduce/InkCoverage.h"

#include "platform/base/ParallelRows.h"
#include "platform/base/VectorVariants.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Runs of this many dots are summed in 32 bits (255 * 2^16 fits), which the compiler keeps in
// vector registers, then added to the 64-bit tally.
constexpr std::size_t kBlockDots = std::size_t{1} << 16;

} // namespace

// The library's own sums count in `int` and overflow on layers of about 2^31 dots, so every
// total here is 64-bit.
void AddDots(const std::uint8_t* pDots, std::size_t nDots, DotSums& tally) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // Byte sums of 16 dots at a time into 64-bit lanes: the dot values, and the dots above 0 as
    // the sum of each dot's min(value, 1).
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi8(1);
    __m128i ink = zero, inked = zero;
    for (; i + 16 <= nDots; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pDots + i));
        ink = _mm_add_epi64(ink, _mm_sad_epu8(v, zero));
        inked = _mm_add_epi64(inked, _mm_sad_epu8(_mm_min_epu8(v, one), zero));
    }
    alignas(16) std::uint64_t lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), ink);
    tally.nInk += lanes[0] + lanes[1];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), inked);
    tally.nInked += lanes[0] + lanes[1];
#endif
    for (; i < nDots; ++i) {
        tally.nInk += pDots[i];
        tally.nInked += pDots[i] != 0 ? 1u : 0u;
    }
}

namespace {

// Calls fnRun(pDots, nDots) on runs covering rows nBegin..nEnd - 1: one run when the rows lie
// back to back in memory, else one per row.
template <typename Fn>
void ForEachRun(const cv::Mat& layer, std::size_t nBegin, std::size_t nEnd, Fn&& fnRun) {
    const auto nCols = static_cast<std::size_t>(layer.cols);
    if (layer.isContinuous()) {
        fnRun(layer.ptr<std::uint8_t>(static_cast<int>(nBegin)), (nEnd - nBegin) * nCols);
        return;
    }
    for (std::size_t y = nBegin; y < nEnd; ++y)
        fnRun(layer.ptr<std::uint8_t>(static_cast<int>(y)), nCols);
}

double Percent(std::uint64_t nPart, std::uint64_t nWhole) {
    return static_cast<double>(nPart) / static_cast<double>(nWhole) * 100.0;
}

} // namespace

LayerCoverage CoverageOf(const DotSums& sums, std::uint64_t nDots, unsigned nFullDot) {
    LayerCoverage c;
    if (nDots == 0) return c;
    // Both sums stay below 2^53, so they and the shares are exact in double.
    c.dMeanInkPercent = Percent(sums.nInk, nDots * nFullDot);
    c.dInkedPercent = Percent(sums.nInked, nDots);
    return c;
}

TotalInk TotalInkOf(const InkSums& sums, std::uint64_t nDots, unsigned nFullDot) {
    TotalInk total;
    if (nDots == 0) return total;
    total.dMaxPercent = sums.nMax * 100.0 / nFullDot;
    total.dAbove300Percent = Percent(sums.nAbove, nDots);
    return total;
}

std::vector<LayerCoverage> MeasureLayers(const std::vector<cv::Mat>& layers) {
    std::vector<LayerCoverage> coverage;
    coverage.reserve(layers.size());
    for (const cv::Mat& layer : layers) {
        LayerCoverage c;
        const std::uint64_t nDots = layer.total();
        if (nDots > 0 && layer.type() == CV_8UC1 && layer.dims == 2) {
            DotSums total;
            std::mutex totalLock;
            ForRowsInParallel(layer.rows, layer.cols, [&](std::size_t nBegin, std::size_t nEnd) {
                DotSums part;
                ForEachRun(layer, nBegin, nEnd, [&](const std::uint8_t* pDots, std::size_t n) {
                    AddDots(pDots, n, part);
                });
                const std::lock_guard<std::mutex> lock(totalLock);
                total.Add(part);
            });
            c = CoverageOf(total, nDots);
        }
        coverage.push_back(c);
    }
    return coverage;
}

void AddInkTotals(const std::uint8_t* pC, const std::uint8_t* pM, const std::uint8_t* pY,
                  const std::uint8_t* pK, std::size_t nDots, InkSums& totals, unsigned nFullDot) {
    const unsigned nThreeInks = 3 * nFullDot; // a sum above this is above 300 %
    while (nDots > 0) {
        const std::size_t nBlock = std::min(nDots, kBlockDots);
        std::uint16_t nMax = 0;
        std::uint32_t nAbove = 0;
        for (std::size_t i = 0; i < nBlock; ++i) {
            const auto nSum = static_cast<std::uint16_t>(pC[i] + pM[i] + pY[i] + pK[i]);
            nMax = std::max(nMax, nSum);
            nAbove += nSum > nThreeInks ? 1u : 0u;
        }
        totals.nMax = std::max<unsigned>(totals.nMax, nMax);
        totals.nAbove += nAbove;
        pC += nBlock;
        pM += nBlock;
        pY += nBlock;
        pK += nBlock;
        nDots -= nBlock;
    }
}

std::optional<TotalInk> MeasureTotalInk(const std::vector<cv::Mat>& layers) {
    if (layers.size() < 4) return std::nullopt;
    const cv::Mat& first = layers[0];
    for (int k = 0; k < 4; ++k)
        if (layers[k].type() != CV_8UC1 || layers[k].dims > 2 || layers[k].size() != first.size())
            return std::nullopt;
    TotalInk total;
    if (first.empty()) return total;
    const bool bContinuous = std::all_of(layers.begin(), layers.begin() + 4,
                                         [](const cv::Mat& layer) { return layer.isContinuous(); });
    const auto nCols = static_cast<std::size_t>(first.cols);
    InkSums totals;
    std::mutex totalsLock;
    ForRowsInParallel(first.rows, nCols * 4, [&](std::size_t nBegin, std::size_t nEnd) {
        InkSums part;
        const auto run = [&](std::size_t y, std::size_t nDots) {
            const int nRow = static_cast<int>(y);
            AddInkTotals(layers[0].ptr<std::uint8_t>(nRow), layers[1].ptr<std::uint8_t>(nRow),
                         layers[2].ptr<std::uint8_t>(nRow), layers[3].ptr<std::uint8_t>(nRow),
                         nDots, part);
        };
        if (bContinuous)
            run(nBegin, (nEnd - nBegin) * nCols);
        else
            for (std::size_t y = nBegin; y < nEnd; ++y)
                run(y, nCols);
        const std::lock_guard<std::mutex> lock(totalsLock);
        totals.Add(part);
    });
    return TotalInkOf(totals, first.total());
}

namespace {

// The ink counts of a run of 64 dots of layers 0-3, as the union of the dots that carry at least
// 1, 2, 3 and 4 inks.
struct InkLevels {
    std::uint64_t nAny1 = 0, nAny2 = 0, nAny3 = 0;
    std::uint64_t nAbove = 0; // dots with all four inks: 4 x 255 > 3 x 255

    TINTARIUM_INLINE_LOOP void Add(std::uint64_t a, std::uint64_t b, std::uint64_t c,
                                   std::uint64_t d, std::uint64_t& nAny4) {
        const std::uint64_t all = a & b & c & d;
        nAny4 |= all;
        nAbove += static_cast<std::uint64_t>(std::popcount(all));
        nAny3 |= (a & b & (c | d)) | (c & d & (a | b));
        nAny2 |= (a & (b | c | d)) | (b & (c | d)) | (c & d);
        nAny1 |= a | b | c | d;
    }
};

TINTARIUM_INLINE_LOOP void AddPackedRow(const std::uint8_t* const* ppRows, std::uint32_t nLayers,
                                        std::size_t nBytes, std::size_t nWidth, DotSums* pSums,
                                        InkSums* pTotal) {
    constexpr std::uint32_t kMaxLayers = 8;
    nLayers = std::min(nLayers, kMaxLayers);
    const std::size_t nDotBytes = std::min(nBytes, (nWidth + 7) / 8);
    if (nDotBytes == 0 || nLayers == 0) return;
    // The last byte's low bits past the row's last dot are padding.
    const unsigned nTail = nDotBytes * 8 > nWidth ? static_cast<unsigned>(nWidth % 8) : 0;
    const auto nLastMask = static_cast<std::uint8_t>(nTail ? 0xFFu << (8 - nTail) : 0xFFu);
    const bool bTotal = pTotal && nLayers >= 4;

    std::uint64_t counts[kMaxLayers] = {};
    InkLevels levels;
    std::uint64_t nAny4 = 0;
    std::uint64_t words[kMaxLayers];
    // Every word but the one holding the last byte is whole.
    const std::size_t nWhole = (nDotBytes - 1) / 8;
    std::size_t w = 0;
    if (nLayers == 4 && bTotal) {
        // The common job, with its counters in registers.
        std::uint64_t c0 = 0, c1 = 0, c2 = 0, c3 = 0;
        for (; w < nWhole; ++w) {
            std::uint64_t a, b, c, d;
            std::memcpy(&a, ppRows[0] + 8 * w, 8);
            std::memcpy(&b, ppRows[1] + 8 * w, 8);
            std::memcpy(&c, ppRows[2] + 8 * w, 8);
            std::memcpy(&d, ppRows[3] + 8 * w, 8);
            c0 += static_cast<std::uint64_t>(std::popcount(a));
            c1 += static_cast<std::uint64_t>(std::popcount(b));
            c2 += static_cast<std::uint64_t>(std::popcount(c));
            c3 += static_cast<std::uint64_t>(std::popcount(d));
            levels.Add(a, b, c, d, nAny4);
        }
        counts[0] = c0, counts[1] = c1, counts[2] = c2, counts[3] = c3;
    }
    for (; w < nWhole; ++w) {
        for (std::uint32_t k = 0; k < nLayers; ++k) {
            std::memcpy(&words[k], ppRows[k] + 8 * w, 8);
            counts[k] += static_cast<std::uint64_t>(std::popcount(words[k]));
        }
        if (bTotal) levels.Add(words[0], words[1], words[2], words[3], nAny4);
    }
    const std::size_t nRest = nDotBytes - 8 * nWhole;
    for (std::uint32_t k = 0; k < nLayers; ++k) {
        std::uint8_t bytes[8] = {};
        std::memcpy(bytes, ppRows[k] + 8 * nWhole, nRest);
        bytes[nRest - 1] &= nLastMask;
        std::memcpy(&words[k], bytes, 8);
        counts[k] += static_cast<std::uint64_t>(std::popcount(words[k]));
    }
    if (bTotal) levels.Add(words[0], words[1], words[2], words[3], nAny4);

    for (std::uint32_t k = 0; k < nLayers; ++k) {
        pSums[k].nInk += counts[k] * 255;
        pSums[k].nInked += counts[k];
    }
    if (bTotal) {
        const unsigned nInks = nAny4          ? 4
                               : levels.nAny3 ? 3
                               : levels.nAny2 ? 2
                               : levels.nAny1 ? 1
                                              : 0;
        pTotal->nMax = std::max(pTotal->nMax, nInks * 255);
        pTotal->nAbove += levels.nAbove;
    }
}

} // namespace

// Compiled for the baseline and, with the processor's popcount instruction, for AVX2: the baseline
// instruction set has no popcount.
void AddPackedOneBitRow(const std::uint8_t* const* ppRows, std::uint32_t nLayers,
                        std::size_t nBytes, std::size_t nWidth, DotSums* pSums, InkSums* pTotal) {
    VectorVariants<&AddPackedRow>::Run(ppRows, nLayers, nBytes, nWidth, pSums, pTotal);
}
