/*
 * Measures stacks of 8-bit cv::Mat layers: for each layer, the mean ink and the share of dots with
 * any ink; for the first four layers, the largest per-dot sum and the share of dots above 300 %.
 * Both measures split the rows with ForRowsInParallel. Each row range sums into its own tally and
 * adds it to a shared total under a mutex, which is the only state the threads share. CoverageOf
 * and TotalInkOf turn the 64-bit tallies into percentages in which 255 is a full dot.
 */
#include "cli/InkCoverage.h"

#include "platform/base/ParallelRows.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace {

// Runs of this many dots are summed in 32 bits (255 * 2^16 fits), which the compiler keeps in
// vector registers, then added to the 64-bit tally.
constexpr std::size_t kBlockDots = std::size_t{1} << 16;

} // namespace

// The library's own sums count in `int` and overflow on layers of about 2^31 dots, so every
// total here is 64-bit.
void AddDots(const std::uint8_t* pDots, std::size_t nDots, DotSums& tally) {
    while (nDots > 0) {
        // For example, 150000 dots go as blocks of 65536, 65536 and 18928.
        const std::size_t nBlock = std::min(nDots, kBlockDots);
        std::uint32_t nInk = 0;
        std::uint32_t nInked = 0;
        for (std::size_t i = 0; i < nBlock; ++i) {
            nInk += pDots[i];
            nInked += pDots[i] != 0 ? 1u : 0u;
        }
        tally.nInk += nInk;
        tally.nInked += nInked;
        pDots += nBlock;
        nDots -= nBlock;
    }
}

namespace {

// Calls fnRun(pDots, nDots) on runs covering rows nBegin..nEnd - 1: one run when the rows lie
// back to back in memory, else one per row.
template <typename Fn>
void ForEachRun(const cv::Mat& layer, std::size_t nBegin, std::size_t nEnd, Fn&& fnRun) {
    const auto nCols = static_cast<std::size_t>(layer.cols);
    if (layer.isContinuous()) {
        // Continuous means the rows follow each other without padding, so rows nBegin..nEnd - 1
        // form one run of (nEnd - nBegin) x cols dots.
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

LayerCoverage CoverageOf(const DotSums& sums, std::uint64_t nDots) {
    LayerCoverage c;
    // An empty layer keeps both shares at 0 rather than dividing by zero.
    if (nDots == 0) return c;
    // Both sums stay below 2^53, so they and the shares are exact in double.
    c.dMeanInkPercent = Percent(sums.nInk, nDots * 255);
    c.dInkedPercent = Percent(sums.nInked, nDots);
    return c;
}

TotalInk TotalInkOf(const InkSums& sums, std::uint64_t nDots) {
    TotalInk total;
    if (nDots == 0) return total;
    // A sum of 765 reads as 300 %, and the most four inks can give, 1020, reads as 400 %.
    total.dMaxPercent = sums.nMax * 100.0 / 255.0;
    total.dAbove300Percent = Percent(sums.nAbove, nDots);
    return total;
}

std::vector<LayerCoverage> MeasureLayers(const std::vector<cv::Mat>& layers) {
    std::vector<LayerCoverage> coverage;
    coverage.reserve(layers.size());
    for (const cv::Mat& layer : layers) {
        LayerCoverage c;
        const std::uint64_t nDots = layer.total();
        // A layer that is empty, not single-channel 8-bit or not 2-D keeps zero figures but still
        // takes its place, so entry k always belongs to layer k.
        if (nDots > 0 && layer.type() == CV_8UC1 && layer.dims == 2) {
            DotSums total;
            std::mutex totalLock;
            ForRowsInParallel(layer.rows, layer.cols, [&](std::size_t nBegin, std::size_t nEnd) {
                DotSums part;
                ForEachRun(layer, nBegin, nEnd, [&](const std::uint8_t* pDots, std::size_t n) {
                    AddDots(pDots, n, part);
                });
                // The merge happens once per row range, not once per dot, so the lock is taken
                // rarely.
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
                  const std::uint8_t* pK, std::size_t nDots, InkSums& totals) {
    constexpr unsigned kThreeInks = 3 * 255; // a sum above this is above 300 %
    while (nDots > 0) {
        const std::size_t nBlock = std::min(nDots, kBlockDots);
        // 16 bits are enough, because four 8-bit values sum to at most 1020.
        std::uint16_t nMax = 0;
        std::uint32_t nAbove = 0;
        for (std::size_t i = 0; i < nBlock; ++i) {
            const auto nSum = static_cast<std::uint16_t>(pC[i] + pM[i] + pY[i] + pK[i]);
            nMax = std::max(nMax, nSum);
            nAbove += nSum > kThreeInks ? 1u : 0u;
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
    // Empty but matching layers give zero figures, not nothing.
    if (first.empty()) return total;
    // When all four layers are continuous, each row range is one run per layer. Otherwise the rows
    // are summed one by one, since the padding could differ between layers.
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
