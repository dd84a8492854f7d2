#include "inspect/SelectionStats.h"

#include "inspect/Readout.h"
#include "inspect/WindowTotals.h"
#include "prn/ParallelRows.h"

#include <algorithm>

namespace {

// The largest window total seen (as a sum over a count of dots) and the dots above the limit.
struct TotalTally {
    std::uint64_t nBestSum = 0;
    std::uint64_t nBestDots = 1;
    std::uint64_t nAbove = 0;

    void Offer(std::uint64_t nSum, std::uint64_t nDots) {
        if (nSum * nBestDots > nBestSum * nDots) nBestSum = nSum, nBestDots = nDots;
    }
    void Merge(const TotalTally& other) {
        Offer(other.nBestSum, other.nBestDots);
        nAbove += other.nAbove;
    }
};

struct BandResult {
    std::vector<std::uint64_t> sums, inked;
    TotalTally all, firstFour;
};

// Adds the dot values of layers [0, nLayers) of row y, columns [x0, x1), into pTotals.
void AddRowTotals(const InspectedJob& job, int nLayers, int y, int x0, int x1,
                  std::uint32_t* pTotals, int nSign) {
    for (int l = 0; l < nLayers; ++l) {
        const std::uint8_t* pRow = job.layers[static_cast<std::size_t>(l)].ptr<std::uint8_t>(y);
        if (nSign > 0)
            for (int x = x0; x < x1; ++x)
                pTotals[x - x0] += pRow[x];
        else
            for (int x = x0; x < x1; ++x)
                pTotals[x - x0] -= pRow[x];
    }
}

// The window totals of rows [y0, y1) of the rectangle over layers [0, nLayers).
void TallyBand(const InspectedJob& job, int nLayers, const DotRect& r, int y0, int y1, int h,
               std::uint64_t nScaledLimit, TotalTally& tally) {
    const int cx0 = std::max(0, r.nX - h);
    const int cx1 = std::min(job.Width(), r.nX + r.nWidth + h);
    std::vector<std::uint32_t> columns(static_cast<std::size_t>(cx1 - cx0), 0);
    // Column sums over the window's rows, slid down one row at a time.
    for (int y = std::max(0, y0 - h); y < std::min(job.Height(), y0 + h + 1); ++y)
        AddRowTotals(job, nLayers, y, cx0, cx1, columns.data(), +1);
    for (int y = y0; y < y1; ++y) {
        if (y > y0) {
            if (y + h < job.Height())
                AddRowTotals(job, nLayers, y + h, cx0, cx1, columns.data(), +1);
            if (y - h - 1 >= 0) AddRowTotals(job, nLayers, y - h - 1, cx0, cx1, columns.data(), -1);
        }
        const std::uint64_t nRows =
            static_cast<std::uint64_t>(std::min(job.Height(), y + h + 1) - std::max(0, y - h));
        if (h == 0) {
            std::uint32_t nMax = 0;
            std::uint64_t nAbove = 0;
            const std::uint32_t nLimit = static_cast<std::uint32_t>(nScaledLimit / 100);
            for (std::uint32_t v : columns) {
                nMax = std::max(nMax, v);
                nAbove += v > nLimit;
            }
            // 100 * v > scaled limit <=> v > floor(scaled limit / 100) for whole v.
            tally.Offer(nMax, 1);
            tally.nAbove += nAbove;
            continue;
        }
        // Running sum across the window's columns.
        std::uint64_t nRun = 0;
        int nLo = cx0, nHi = cx0; // columns [nLo, nHi) are in nRun
        for (int x = r.nX; x < r.nX + r.nWidth; ++x) {
            const int a = std::max(0, x - h);
            const int b = std::min(job.Width(), x + h + 1);
            while (nHi < b)
                nRun += columns[static_cast<std::size_t>(nHi++ - cx0)];
            while (nLo < a)
                nRun -= columns[static_cast<std::size_t>(nLo++ - cx0)];
            const std::uint64_t nDots = nRows * static_cast<std::uint64_t>(b - a);
            tally.Offer(nRun, nDots);
            tally.nAbove += nRun * 100 > nScaledLimit * nDots;
        }
    }
}

// Max and dots above the limit of one row of per-dot totals.
void TallyDots(const std::vector<std::uint32_t>& totals, std::uint32_t nLimit, TotalTally& tally) {
    std::uint32_t nMax = 0;
    std::uint32_t nAbove = 0;
    for (std::uint32_t v : totals) {
        nMax = std::max(nMax, v);
        nAbove += v > nLimit;
    }
    tally.Offer(nMax, 1);
    tally.nAbove += nAbove;
}

// Window of one dot: every layer's row is read once for its sums and for the per-dot totals.
void SingleDotBand(const InspectedJob& job, const DotRect& r, int y0, int y1,
                   std::uint64_t nScaledLimit, bool bFirstFour, BandResult& band) {
    // 100 * v > scaled limit <=> v > floor(scaled limit / 100) for whole v.
    const auto nLimit = static_cast<std::uint32_t>(nScaledLimit / 100);
    std::vector<std::uint32_t> totals(static_cast<std::size_t>(r.nWidth));
    for (int y = y0; y < y1; ++y) {
        std::fill(totals.begin(), totals.end(), 0);
        for (std::size_t l = 0; l < job.layers.size(); ++l) {
            if (bFirstFour && l == 4) TallyDots(totals, nLimit, band.firstFour);
            const std::uint8_t* pRow = job.layers[l].ptr<std::uint8_t>(y) + r.nX;
            std::uint32_t nSum = 0, nInked = 0;
            for (int x = 0; x < r.nWidth; ++x) {
                const std::uint8_t v = pRow[x];
                totals[static_cast<std::size_t>(x)] += v;
                nSum += v;
                nInked += v != 0;
            }
            band.sums[l] += nSum;
            band.inked[l] += nInked;
        }
        TallyDots(totals, nLimit, band.all);
    }
}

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

    // Bands of rows, handed to the cores in turn; each band keeps its own counters.
    const int nBandRows = std::max(64, r.nHeight / 16);
    const int nBands = (r.nHeight + nBandRows - 1) / nBandRows;
    std::vector<BandResult> bands(static_cast<std::size_t>(nBands));
    ForRowsInParallel(
        static_cast<std::size_t>(nBands),
        static_cast<std::size_t>(nBandRows) * static_cast<std::size_t>(r.nWidth) * nLayers,
        [&](std::size_t nBegin, std::size_t nEnd) {
            for (std::size_t b = nBegin; b < nEnd; ++b) {
                BandResult& band = bands[b];
                band.sums.assign(nLayers, 0);
                band.inked.assign(nLayers, 0);
                const int ya = r.nY + static_cast<int>(b) * nBandRows;
                const int yb = std::min(r.nY + r.nHeight, ya + nBandRows);
                if (h == 0) {
                    SingleDotBand(job, r, ya, yb, nScaledLimit, bFirstFour, band);
                    continue;
                }
                for (std::size_t l = 0; l < nLayers; ++l)
                    for (int y = ya; y < yb; ++y) {
                        const std::uint8_t* pRow = job.layers[l].ptr<std::uint8_t>(y);
                        std::uint32_t nSum = 0, nInked = 0;
                        for (int x = r.nX; x < r.nX + r.nWidth; ++x) {
                            nSum += pRow[x];
                            nInked += pRow[x] != 0;
                        }
                        band.sums[l] += nSum;
                        band.inked[l] += nInked;
                    }
                TallyBand(job, static_cast<int>(nLayers), r, ya, yb, h, nScaledLimit, band.all);
                if (bFirstFour) TallyBand(job, 4, r, ya, yb, h, nScaledLimit, band.firstFour);
            }
        });

    stats.layers.resize(nLayers);
    TotalTally all, firstFour;
    for (const BandResult& band : bands) {
        for (std::size_t l = 0; l < nLayers; ++l) {
            stats.layers[l].nCodeSum += band.sums[l] / nStep;
            stats.layers[l].nInkedDots += band.inked[l];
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
