#include "inspect/SelectionStats.h"

#include "inspect/Readout.h"
#include "inspect/WindowTally.h"
#include "inspect/WindowTotals.h"
#include "platform/base/ParallelRows.h"

#include <algorithm>

namespace {

struct BandResult {
    std::vector<LayerTally> layers;
    TotalTally all, firstFour;
};

TotalInkStats Finish(const TotalTally& tally, std::uint64_t nDots, double dFull) {
    TotalInkStats s;
    s.dMaxPercent =
        static_cast<double>(tally.nBestSum) / static_cast<double>(tally.nBestDots) / dFull * 100.0;
    s.nAboveDots = tally.nAbove;
    s.dAbovePercent = static_cast<double>(tally.nAbove) / static_cast<double>(nDots) * 100.0;
    return s;
}

} // namespace

std::optional<SelectionStats> MeasureSelection(const InspectedJob& job, DotRect rect, int nWindow,
                                               int nLimitPercent, std::string* psError) {
    const auto fail = [&](const char* pMessage) {
        if (psError) *psError = pMessage;
        return std::nullopt;
    };
    if (const std::string sProblem = job.Problem(); !sProblem.empty()) {
        if (psError) *psError = sProblem;
        return std::nullopt;
    }
    if (nLimitPercent <= 0) return fail("the total-ink limit must be above 0 %");
    const std::int64_t x0 = std::max<std::int64_t>(rect.nX, 0);
    const std::int64_t y0 = std::max<std::int64_t>(rect.nY, 0);
    const std::int64_t x1 =
        std::min<std::int64_t>(std::int64_t{rect.nX} + rect.nWidth, job.Width());
    const std::int64_t y1 =
        std::min<std::int64_t>(std::int64_t{rect.nY} + rect.nHeight, job.Height());
    if (rect.nWidth <= 0 || rect.nHeight <= 0 || x1 <= x0 || y1 <= y0)
        return fail("the region lies outside the job");

    SelectionStats stats;
    stats.rect = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                  static_cast<int>(y1 - y0)};
    const DotRect& r = stats.rect;
    stats.nDots = static_cast<std::uint64_t>(r.nWidth) * static_cast<std::uint64_t>(r.nHeight);
    stats.dWidthMm = DotsToMm(r.nWidth, job.nDpiX);
    stats.dHeightMm = DotsToMm(r.nHeight, job.nDpiY);
    stats.nWindow = ValidWindow(nWindow);
    stats.nLimitPercent = nLimitPercent;
    const int h = stats.nWindow / 2;
    const std::size_t nLayers = job.layers.size();
    const unsigned nFull = job.FullValue();
    // The dot value of one code step: the reader stores code * step.
    const std::uint64_t nStep = nFull / job.MaxCode();
    const std::uint64_t nScaledLimit = static_cast<std::uint64_t>(nLimitPercent) * nFull;
    const bool bFirstFour = nLayers > 4;

    // Bands of rows, handed to the cores in turn; each band keeps its own counters and reads
    // the window's rows above and below it once more.
    const int nBandRows = std::max({64, 8 * h, (r.nHeight + 15) / 16});
    const int nBands = (r.nHeight + nBandRows - 1) / nBandRows;
    std::vector<BandResult> bands(static_cast<std::size_t>(nBands));
    ForRowsInParallel(
        static_cast<std::size_t>(nBands),
        static_cast<std::size_t>(nBandRows) * static_cast<std::size_t>(r.nWidth) * nLayers,
        [&](std::size_t nBegin, std::size_t nEnd) {
            WindowTally all(job, static_cast<int>(nLayers), r.nX, r.nWidth, h, nScaledLimit);
            std::optional<WindowTally> firstFour;
            if (bFirstFour) firstFour.emplace(job, 4, r.nX, r.nWidth, h, nScaledLimit);
            for (std::size_t b = nBegin; b < nEnd; ++b) {
                BandResult& band = bands[b];
                band.layers.assign(nLayers, {});
                const int ya = r.nY + static_cast<int>(b) * nBandRows;
                const int yb = std::min(r.nY + r.nHeight, ya + nBandRows);
                all.Band(ya, yb, band.all, band.layers.data());
                if (firstFour) firstFour->Band(ya, yb, band.firstFour, nullptr);
            }
        });

    stats.layers.resize(nLayers);
    TotalTally all, firstFour;
    for (const BandResult& band : bands) {
        for (std::size_t l = 0; l < nLayers; ++l) {
            stats.layers[l].nCodeSum += band.layers[l].nSum / nStep;
            stats.layers[l].nInkedDots += band.layers[l].nInked;
        }
        all.Merge(band.all);
        firstFour.Merge(band.firstFour);
    }
    const double dDots = static_cast<double>(stats.nDots);
    for (LayerStats& l : stats.layers) {
        l.dMeanInkPercent = static_cast<double>(l.nCodeSum) / dDots / job.MaxCode() * 100.0;
        l.dInkedPercent = static_cast<double>(l.nInkedDots) / dDots * 100.0;
    }
    stats.total = Finish(all, stats.nDots, nFull);
    if (bFirstFour) stats.firstFour = Finish(firstFour, stats.nDots, nFull);
    return stats;
}
