/*
 * Plans and runs the selection figures: Plan clips the rectangle, derives the code step and splits
 * the columns into strips, each with its own window tallies; AddRows feeds every strip each band's
 * rows in order, the strips spread over the cores; Result merges the strips' tallies and turns dot
 * values back into codes and percentages. Rows are only taken while bands arrive without a gap, so
 * the figures are whole once Complete() holds.
 */
#include "inspect/SelectionAccumulator.h"

#include "inspect/Readout.h"
#include "inspect/WindowTotals.h"
#include "platform/base/ParallelRows.h"
#include "prn/DotCodes.h"

#include <algorithm>

namespace {

// Strips narrower than this cost more in their window's margins than the second core gains.
constexpr int kMinStripWidth = 512;

// Sums are in dot values, so dFull (largest code times step) is one full dot: a best window
// summing 510 over 1 dot with dFull 255 reads 200 %.
TotalInkStats Finish(const TotalTally& tally, std::uint64_t nDots, double dFull) {
    TotalInkStats s;
    s.dMaxPercent =
        static_cast<double>(tally.nBestSum) / static_cast<double>(tally.nBestDots) / dFull * 100.0;
    s.nAboveDots = tally.nAbove;
    s.dAbovePercent = static_cast<double>(tally.nAbove) / static_cast<double>(nDots) * 100.0;
    return s;
}

} // namespace

std::optional<SelectionAccumulator> SelectionAccumulator::Plan(const JobShape& shape, DotRect rect,
                                                               int nWindow, int nLimitPercent,
                                                               std::string* psError) {
    // Every check below fails through this, with its own message; a null psError just drops the
    // message.
    const auto fail = [&](const char* pMessage) -> std::optional<SelectionAccumulator> {
        if (psError) *psError = pMessage;
        return std::nullopt;
    };
    if (nLimitPercent <= 0) return fail("the total-ink limit must be above 0 %");
    if (shape.nLayers < 1 || shape.nLayers > 8 || !DotCodes::IsSupportedDepth(shape.nColorBit))
        return fail("the layers cannot be measured");
    // Clipping is done in 64 bits so nX + nWidth cannot overflow an int; x -10 and width 30 on a
    // job 15 wide clip to [0, 15).
    const std::int64_t x0 = std::max<std::int64_t>(rect.nX, 0);
    const std::int64_t y0 = std::max<std::int64_t>(rect.nY, 0);
    const std::int64_t x1 =
        std::min<std::int64_t>(std::int64_t{rect.nX} + rect.nWidth, shape.nWidth);
    const std::int64_t y1 =
        std::min<std::int64_t>(std::int64_t{rect.nY} + rect.nHeight, shape.nHeight);
    // A rectangle of no width or height fails even when its corner lies inside the job.
    if (rect.nWidth <= 0 || rect.nHeight <= 0 || x1 <= x0 || y1 <= y0)
        return fail("the region lies outside the job");

    SelectionAccumulator a;
    SelectionStats& stats = a.m_stats;
    stats.rect = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                  static_cast<int>(y1 - y0)};
    const DotRect& r = stats.rect;
    stats.nDots = static_cast<std::uint64_t>(r.nWidth) * static_cast<std::uint64_t>(r.nHeight);
    stats.dWidthMm = DotsToMm(r.nWidth, shape.nDpiX);
    stats.dHeightMm = DotsToMm(r.nHeight, shape.nDpiY);
    stats.nWindow = ValidWindow(nWindow);
    stats.nLimitPercent = nLimitPercent;
    a.m_nLayers = shape.nLayers;
    a.m_nMaxCode = DotCodes::MaxCode(shape.nColorBit);
    const unsigned nFull = DotCodes::ReadBackValue(shape.nColorBit, a.m_nMaxCode);
    a.m_nStep = nFull / a.m_nMaxCode;
    const int h = stats.nWindow / 2;
    // The limit scaled by the full dot value, so tallies of summed dot values can be held against
    // it in integers.
    const std::uint64_t nScaledLimit = static_cast<std::uint64_t>(nLimitPercent) * nFull;

    // As many strips as the cores that the whole rectangle's work would get.
    const std::size_t nCores = RowWorkerCount(static_cast<std::size_t>(r.nHeight),
                                              static_cast<std::size_t>(r.nWidth) *
                                                  static_cast<std::size_t>(shape.nLayers));
    // Each strip is at least kMinStripWidth wide where the width allows: width 2000 with 8 cores
    // gives 3 strips.
    const int nStrips = static_cast<int>(
        std::clamp<std::size_t>(static_cast<std::size_t>(r.nWidth / kMinStripWidth), 1, nCores));
    a.m_strips.reserve(static_cast<std::size_t>(nStrips));
    for (int s = 0; s < nStrips; ++s) {
        // Bounds from width x s / strips, taken in 64 bits, cover the width exactly with no gap or
        // overlap: width 2000 in 3 strips splits at 666 and 1333.
        const int xa = r.nX + static_cast<int>(std::int64_t{r.nWidth} * s / nStrips);
        const int xb = r.nX + static_cast<int>(std::int64_t{r.nWidth} * (s + 1) / nStrips);
        Strip strip{WindowTally(shape.nWidth, shape.nHeight, shape.nLayers, xa, r.nY, xb - xa,
                                r.nHeight, h, nScaledLimit, a.m_nStep),
                    std::nullopt, std::vector<LayerTally>(static_cast<std::size_t>(shape.nLayers))};
        // Built for four layers and handed the same row pointers, this tally totals layers 0-3
        // only.
        if (shape.nLayers > 4)
            strip.firstFour.emplace(shape.nWidth, shape.nHeight, 4, xa, r.nY, xb - xa, r.nHeight, h,
                                    nScaledLimit, a.m_nStep);
        a.m_strips.push_back(std::move(strip));
    }
    // Every strip covers the same rows with the same window, so the first strip's range stands for
    // all; no rows have been added yet.
    a.m_nFirstRow = a.m_nNextRow = a.m_strips.front().all.FirstRow();
    a.m_nEndRow = a.m_strips.front().all.EndRow();
    return a;
}

void SelectionAccumulator::AddRows(std::int64_t nFirstRow, std::size_t nRows,
                                   const std::uint8_t* const* ppRows, const std::size_t* pStrides) {
    // Rows before m_nNextRow were already added and rows from m_nEndRow on are not read: with next
    // row 10, a band of rows 0-15 adds rows 10-15.
    const std::int64_t nBegin = std::max<std::int64_t>(nFirstRow, m_nNextRow);
    const std::int64_t nEnd =
        std::min<std::int64_t>(nFirstRow + static_cast<std::int64_t>(nRows), m_nEndRow);
    // A band that starts past the next row wanted would leave a gap: its rows cannot be used.
    if (nBegin >= nEnd || nFirstRow > m_nNextRow) return;
    const std::size_t nLayers = static_cast<std::size_t>(m_nLayers);
    const std::size_t nWidth = static_cast<std::size_t>(m_stats.rect.nWidth);
    // Each call takes a range of whole strips and writes only those strips' tallies, with its own
    // pointer vector.
    ForRowsInParallel(
        m_strips.size(), static_cast<std::size_t>(nEnd - nBegin) * nWidth * nLayers,
        [&](std::size_t nStripBegin, std::size_t nStripEnd) {
            std::vector<const std::uint8_t*> rows(nLayers);
            for (std::size_t s = nStripBegin; s < nStripEnd; ++s) {
                Strip& strip = m_strips[s];
                for (std::int64_t y = nBegin; y < nEnd; ++y) {
                    // ppRows point at row nFirstRow, so row y is y - nFirstRow strides on, even
                    // when the band's first rows were skipped.
                    const std::size_t i = static_cast<std::size_t>(y - nFirstRow);
                    for (std::size_t l = 0; l < nLayers; ++l)
                        rows[l] = ppRows[l] + i * pStrides[l];
                    strip.all.AddRow(static_cast<int>(y), rows.data(), strip.layers.data());
                    // Per-layer tallies come only from the all-layer pass, so the first-four pass
                    // gets nullptr.
                    if (strip.firstFour)
                        strip.firstFour->AddRow(static_cast<int>(y), rows.data(), nullptr);
                }
            }
        });
    // Advancing only after every strip took the rows keeps Complete() false until all are in.
    m_nNextRow = static_cast<int>(nEnd);
}

SelectionStats SelectionAccumulator::Result() const {
    SelectionStats stats = m_stats;
    const std::size_t nLayers = static_cast<std::size_t>(m_nLayers);
    std::vector<LayerTally> layers(nLayers);
    TotalTally all, firstFour;
    // Strips cover disjoint columns, so merging their tallies gives the whole rectangle's.
    for (const Strip& strip : m_strips) {
        for (std::size_t l = 0; l < nLayers; ++l)
            layers[l].Merge(strip.layers[l]);
        all.Merge(strip.all.Tally());
        if (strip.firstFour) firstFour.Merge(strip.firstFour->Tally());
    }
    const double dDots = static_cast<double>(stats.nDots);
    stats.layers.resize(nLayers);
    for (std::size_t l = 0; l < nLayers; ++l) {
        LayerStats& s = stats.layers[l];
        // Dividing by the step turns summed dot values back into codes.
        s.nCodeSum = layers[l].nSum / m_nStep;
        s.nInkedDots = layers[l].nInked;
        s.dMeanInkPercent = static_cast<double>(s.nCodeSum) / dDots / m_nMaxCode * 100.0;
        s.dInkedPercent = static_cast<double>(s.nInkedDots) / dDots * 100.0;
    }
    const double dFull = static_cast<double>(m_nMaxCode * m_nStep);
    stats.total = Finish(all, stats.nDots, dFull);
    if (nLayers > 4) stats.firstFour = Finish(firstFour, stats.nDots, dFull);
    return stats;
}
