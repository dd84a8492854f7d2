/*
 * Reduces bands of input rows stripe by stripe. AddToStripe sums a stripe's dots down the rows
 * into per-dot totals, and when a row's step completes an output row it calls FinishRow to weigh
 * those totals across into that row's pixels. BandSteps keeps the row weights and output rows
 * between bands, so each AddPlanes or AddRows call simply adds the rows after the last call's.
 */
#include "reduce/AreaReducer.h"

#include "platform/base/ParallelRows.h"

#include <algorithm>
#include <limits>
#include <thread>

namespace {

// Rows summed unweighted into a 16-bit count before it could overflow: 255 x this fits.
constexpr std::uint32_t kFoldRows = std::numeric_limits<std::uint16_t>::max() / 255;

} // namespace

AreaReducer::AreaReducer(std::uint32_t nInWidth, std::uint32_t nInHeight, std::uint32_t nOutWidth,
                         std::uint32_t nOutHeight, int nChannels)
    : m_grid(nInWidth, nInHeight, nOutWidth, nOutHeight),
      m_nChannels(std::clamp(nChannels, 1, kMaxChannels)) {
    // A stripe takes the dots reaching into its pixels.
    const std::vector<AreaGrid::ColumnRun> runs = m_grid.ColumnRuns();
    m_stripes.resize(runs.size());
    for (std::size_t n = 0; n < runs.size(); ++n) {
        Stripe& s = m_stripes[n];
        s.nPixelBegin = runs[n].nPixelBegin;
        s.nPixelEnd = runs[n].nPixelEnd;
        s.nDotBegin = runs[n].nDotBegin;
        s.nDotEnd = runs[n].nDotEnd;
        const std::size_t nValues = std::size_t{s.nDotEnd - s.nDotBegin} * m_nChannels;
        s.full.assign(nValues, 0);
        s.part.assign(nValues, 0);
        s.next.assign(nValues, 0);
        s.totals.assign(s.nDotEnd - s.nDotBegin, 0);
        s.scratch.assign(nValues, 0);
    }
}

void AreaReducer::FinishRow(Stripe& s, std::uint8_t* pOut) const {
    const std::size_t nDots = s.nDotEnd - s.nDotBegin;
    const std::uint32_t nOutWidth = m_grid.OutWidth(), nOutHeight = m_grid.OutHeight();
    for (int c = 0; c < m_nChannels; ++c) {
        // Each column's weighted sum down the output row.
        const std::uint16_t* __restrict pFull = s.full.data() + c * nDots;
        const std::uint64_t* __restrict pPart = s.part.data() + c * nDots;
        std::uint64_t* __restrict pTotal = s.totals.data();
        // A row counted in `full` carries weight nOutHeight, so it is scaled here once; `part`
        // already holds its rows weighted.
        for (std::size_t j = 0; j < nDots; ++j)
            pTotal[j] = std::uint64_t{nOutHeight} * pFull[j] + pPart[j];
        // Offsetting by nDotBegin lets the pixel spans, which hold absolute dot numbers, index
        // this stripe's totals directly.
        const std::uint64_t* pCol = pTotal - s.nDotBegin;
        for (std::uint32_t p = s.nPixelBegin; p < s.nPixelEnd; ++p) {
            const AreaGrid::PixelSpan& span = m_grid.Columns()[p];
            std::uint8_t& nOut = pOut[std::size_t{p} * m_nChannels + c];
            if (m_grid.SumsFit64()) {
                std::uint64_t nInside = 0;
                for (std::uint32_t x = span.nFirst + 1; x < span.nLast; ++x)
                    nInside += pCol[x];
                // Inner dots count nOutWidth units across each; the edge dots count by their span
                // weights, and the last is skipped when it is also the first.
                std::uint64_t nSum = nInside * nOutWidth + span.nFirstWeight * pCol[span.nFirst];
                if (span.nLast > span.nFirst) nSum += span.nLastWeight * pCol[span.nLast];
                nOut = m_grid.Mean(nSum);
                continue;
            }
            unsigned __int128 nInside = 0;
            for (std::uint32_t x = span.nFirst + 1; x < span.nLast; ++x)
                nInside += pCol[x];
            unsigned __int128 nSum =
                nInside * nOutWidth +
                static_cast<unsigned __int128>(span.nFirstWeight) * pCol[span.nFirst];
            if (span.nLast > span.nFirst)
                nSum += static_cast<unsigned __int128>(span.nLastWeight) * pCol[span.nLast];
            nOut = m_grid.Mean(nSum);
        }
    }
    std::fill(s.full.begin(), s.full.end(), 0);
    s.nFullRows = 0;
    // Once the row is out, the share of its edge rows that fell below it becomes the start of the
    // next row, and `next` is cleared for the row after.
    s.part.swap(s.next);
    std::fill(s.next.begin(), s.next.end(), 0);
}

void AreaReducer::AddToStripe(Stripe& s, std::size_t nRows, const PlaneSource& source) {
    const std::size_t nDots = s.nDotEnd - s.nDotBegin;
    const std::uint32_t nOutHeight = m_grid.OutHeight();
    StripeRow row;
    row.nBegin = s.nDotBegin;
    row.nEnd = s.nDotEnd;
    for (int c = 0; c < m_nChannels; ++c)
        row.scratch[c] = s.scratch.data() + c * nDots;
    std::size_t nEmitted = 0;
    for (std::size_t i = 0; i < nRows; ++i) {
        source(i, row);
        const AreaGrid::RowStep step = m_band.Step(i);
        // A row of full weight lies wholly inside the output row being gathered. An input row is
        // no taller than an output row, so any other row straddles one border and splits between
        // this row and the next, which is why `next` suffices.
        if (step.nWeight == nOutHeight) {
            // Wholly inside the output row: counted unweighted, weighted once when it is done.
            for (int c = 0; c < m_nChannels; ++c) {
                const std::uint8_t* __restrict pIn = row.planes[c];
                std::uint16_t* __restrict pFull = s.full.data() + c * nDots;
                for (std::size_t j = 0; j < nDots; ++j)
                    pFull[j] += pIn[j];
            }
            // After 257 whole rows the 16-bit counts are folded into `part` at weight nOutHeight,
            // before they could overflow.
            if (++s.nFullRows == kFoldRows) {
                for (std::size_t v = 0; v < s.full.size(); ++v)
                    s.part[v] += std::uint64_t{nOutHeight} * s.full[v];
                std::fill(s.full.begin(), s.full.end(), 0);
                s.nFullRows = 0;
            }
        } else {
            // With nOutHeight 3 and a weight of 1, a dot of 200 adds 200 to this row's part and
            // 400 to the next's.
            const std::uint64_t nThis = step.nWeight, nNext = nOutHeight - step.nWeight;
            for (int c = 0; c < m_nChannels; ++c) {
                const std::uint8_t* pIn = row.planes[c];
                std::uint64_t* pPart = s.part.data() + c * nDots;
                std::uint64_t* pNext = s.next.data() + c * nDots;
                for (std::size_t j = 0; j < nDots; ++j) {
                    pPart[j] += nThis * pIn[j];
                    pNext[j] += nNext * pIn[j];
                }
            }
        }
        // Every stripe sees the same steps, so its nEmitted-th completed row is the same output
        // row everywhere, and each stripe writes only its own pixel columns of it.
        if (step.bEmits) FinishRow(s, m_band.OutRow(nEmitted++));
    }
}

void AreaReducer::AddPlanes(std::size_t nRows, const PlaneSource& source, const RowSink& fnOut) {
    // Begin must come first: it sets the steps every stripe reads and the room for the rows they
    // write.
    m_band.Begin(m_grid, nRows, std::size_t{m_grid.OutWidth()} * m_nChannels);
    // Roughly the input bytes one stripe reads over the band.
    const std::size_t nStripeBytes =
        nRows * (m_grid.InWidth() / m_stripes.size() + 1) * m_nChannels;
    ForRowsInParallel(m_stripes.size(), nStripeBytes, [&](std::size_t nBegin, std::size_t nEnd) {
        for (std::size_t n = nBegin; n < nEnd; ++n)
            AddToStripe(m_stripes[n], nRows, source);
    });
    // Finish also advances the row counts past this band, ready for the next call.
    m_band.Finish(fnOut);
}

void AreaReducer::AddRows(std::size_t nRows, const RowSource& rowAt, const RowSink& fnOut) {
    const int nChannels = m_nChannels;
    AddPlanes(
        nRows,
        [&](std::size_t i, StripeRow& row) {
            const std::uint8_t* pRow = rowAt(i);
            for (int c = 0; c < nChannels; ++c) {
                for (std::uint32_t x = row.nBegin; x < row.nEnd; ++x)
                    row.scratch[c][x - row.nBegin] = pRow[std::size_t{x} * nChannels + c];
                row.planes[c] = row.scratch[c];
            }
        },
        fnOut);
}
