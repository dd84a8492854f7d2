/*
 * Shrinks an image by exact area averaging in integer units, where every edge is a multiple of the
 * other side's size, so all weights are whole numbers. The output columns are split into stripes,
 * each with private accumulators for the input dots its pixels touch. AddRows deinterleaves a band
 * into planes, and AddPlanes records how each input row splits between the current output row and
 * the next. Every stripe then accumulates the band, and FinishRow turns the column sums into
 * rounded means. Row positions carry between calls, so bands must arrive top to bottom.
 */
#include "cli/AreaReducer.h"

#include "platform/base/ParallelRows.h"

#include <algorithm>
#include <limits>
#include <thread>

namespace {

// Rows summed unweighted into a 16-bit count before it could overflow: 255 x this fits.
constexpr std::uint32_t kFoldRows = std::numeric_limits<std::uint16_t>::max() / 255;

// How much of [nBegin1, nEnd1) lies in [nBegin2, nEnd2).
std::uint64_t Overlap(std::uint64_t nBegin1, std::uint64_t nEnd1, std::uint64_t nBegin2,
                      std::uint64_t nEnd2) {
    // Half-open overlap: zero when the ranges are disjoint or only touch.
    const std::uint64_t nBegin = std::max(nBegin1, nBegin2);
    const std::uint64_t nEnd = std::min(nEnd1, nEnd2);
    return nEnd > nBegin ? nEnd - nBegin : 0;
}

} // namespace

// m_nArea is one output pixel's area in these units. Example: 5 x 5 to 2 x 2 gives 25 units per
// pixel, each input dot covering 2 x 2 = 4.
AreaReducer::AreaReducer(std::uint32_t nInWidth, std::uint32_t nInHeight, std::uint32_t nOutWidth,
                         std::uint32_t nOutHeight, int nChannels)
    : m_nInWidth(nInWidth), m_nInHeight(nInHeight), m_nOutWidth(nOutWidth),
      m_nOutHeight(nOutHeight), m_nChannels(std::clamp(nChannels, 1, kMaxChannels)),
      m_nArea(std::uint64_t{nInWidth} * nInHeight), m_dInverseArea(1.0 / double(m_nArea)),
      // A pixel's sum is at most 255 x its area in units.
      m_bSums64(m_nArea <= std::numeric_limits<std::uint64_t>::max() / 256) {
    // Dot x spans [x * nOutWidth, (x + 1) * nOutWidth) and pixel p spans [p * nInWidth,
    // (p + 1) * nInWidth) in units of 1 / (nInWidth * nOutWidth) of the width, so edges compare
    // exactly. A pixel spans at least one dot; a stripe takes the dots reaching into its pixels.
    const std::size_t nCores = std::max(1u, std::thread::hardware_concurrency());
    // Four stripes per core, but never more than there are output columns, so each stripe owns at
    // least one pixel.
    const std::size_t nStripes = std::clamp<std::size_t>(4 * nCores, 1, nOutWidth);
    m_stripes.resize(nStripes);
    m_pixels.resize(nOutWidth);
    for (std::uint32_t p = 0; p < nOutWidth; ++p) {
        const std::uint64_t nLeft = std::uint64_t{p} * nInWidth, nRight = nLeft + nInWidth;
        PixelSpan& span = m_pixels[p];
        span.nFirst = static_cast<std::uint32_t>(nLeft / nOutWidth);
        // Example, 5 columns to 2: pixel 0 spans [0,5) and takes dots 0 to 2 with edge weights 2
        // and 1; pixel 1 spans [5,10) and takes dots 2 to 4 with edge weights 1 and 2, plus dot 3
        // whole at 2. Each pixel's weights add up to nInWidth.
        span.nLast = static_cast<std::uint32_t>((nRight + nOutWidth - 1) / nOutWidth - 1);
        const std::uint64_t nFirstLeft = std::uint64_t{span.nFirst} * nOutWidth;
        span.nFirstWeight = Overlap(nFirstLeft, nFirstLeft + nOutWidth, nLeft, nRight);
        const std::uint64_t nLastLeft = std::uint64_t{span.nLast} * nOutWidth;
        span.nLastWeight =
            span.nLast > span.nFirst ? Overlap(nLastLeft, nLastLeft + nOutWidth, nLeft, nRight) : 0;
    }
    for (std::size_t n = 0; n < nStripes; ++n) {
        Stripe& s = m_stripes[n];
        s.nPixelBegin = static_cast<std::uint32_t>(std::uint64_t{nOutWidth} * n / nStripes);
        s.nPixelEnd = static_cast<std::uint32_t>(std::uint64_t{nOutWidth} * (n + 1) / nStripes);
        s.nDotBegin = m_pixels[s.nPixelBegin].nFirst;
        // Neighbouring stripes may both include a dot that their edge pixels share, so each stripe
        // keeps its own accumulators and no two stripes write to the same buffer.
        s.nDotEnd = m_pixels[s.nPixelEnd - 1].nLast + 1;
        const std::size_t nValues = std::size_t{s.nDotEnd - s.nDotBegin} * m_nChannels;
        s.full.assign(nValues, 0);
        s.part.assign(nValues, 0);
        s.next.assign(nValues, 0);
        s.totals.assign(s.nDotEnd - s.nDotBegin, 0);
        s.scratch.assign(nValues, 0);
    }
}

// Example with area 10: a sum of 25 is exactly 2.5 and gives 3. The loops move q only when the
// floating estimate is off.
std::uint8_t AreaReducer::Mean(unsigned __int128 nSum) const {
    // The mean rounded half up: the nearest whole q with (2q - 1) area <= 2 sum < (2q + 1) area,
    // found from a floating estimate and corrected exactly.
    const unsigned __int128 nArea = m_nArea;
    const double dSum = nSum >> 64 ? static_cast<double>(nSum)
                                   : static_cast<double>(static_cast<std::uint64_t>(nSum));
    auto q = static_cast<std::uint64_t>(std::min(dSum * m_dInverseArea + 0.5, 255.0));
    while (q > 0 && 2 * nSum < (2 * static_cast<unsigned __int128>(q) - 1) * nArea)
        --q;
    while (q < 255 && 2 * nSum >= (2 * static_cast<unsigned __int128>(q) + 1) * nArea)
        ++q;
    return static_cast<std::uint8_t>(q);
}

std::uint8_t AreaReducer::Mean(std::uint64_t nSum) const {
    // The floating estimate is exact unless the mean lies within a hair of a half.
    const double dMean = static_cast<double>(nSum) * m_dInverseArea + 0.5;
    const double dFloor = static_cast<double>(static_cast<std::uint64_t>(dMean));
    // Example with area 10: a sum of 23 gives 2.8, whose fraction is clear of both 0 and 1, so 2
    // is returned; a sum of 25 gives exactly 3.0 and falls through to the exact path.
    if (dMean - dFloor > 1e-6 && dMean - dFloor < 1 - 1e-6 && dMean < 256)
        return static_cast<std::uint8_t>(dFloor);
    return Mean(static_cast<unsigned __int128>(nSum));
}

// Turns a stripe's accumulated rows into one output row for its pixels, then readies the stripe
// for the next row: the carried-over share in next becomes part, and full and next are cleared.
void AreaReducer::FinishRow(Stripe& s, std::uint8_t* pOut) const {
    const std::size_t nDots = s.nDotEnd - s.nDotBegin;
    for (int c = 0; c < m_nChannels; ++c) {
        // Each column's weighted sum down the output row.
        const std::uint16_t* __restrict pFull = s.full.data() + c * nDots;
        const std::uint64_t* __restrict pPart = s.part.data() + c * nDots;
        std::uint64_t* __restrict pTotal = s.totals.data();
        // Full rows were summed without weight, so nOutHeight is applied here; part already holds
        // weighted shares.
        for (std::size_t j = 0; j < nDots; ++j)
            pTotal[j] = std::uint64_t{m_nOutHeight} * pFull[j] + pPart[j];
        // Offset so that pCol can be indexed by absolute dot number, as PixelSpan stores it.
        const std::uint64_t* pCol = pTotal - s.nDotBegin;
        for (std::uint32_t p = s.nPixelBegin; p < s.nPixelEnd; ++p) {
            const PixelSpan& span = m_pixels[p];
            std::uint8_t& nOut = pOut[std::size_t{p} * m_nChannels + c];
            if (m_bSums64) {
                std::uint64_t nInside = 0;
                for (std::uint32_t x = span.nFirst + 1; x < span.nLast; ++x)
                    nInside += pCol[x];
                // Inner dots weigh nOutWidth and edge dots their overlap. Vertical weights were
                // applied as rows were added, so nSum is in area units, and Mean divides it by
                // m_nArea.
                std::uint64_t nSum = nInside * m_nOutWidth + span.nFirstWeight * pCol[span.nFirst];
                if (span.nLast > span.nFirst) nSum += span.nLastWeight * pCol[span.nLast];
                nOut = Mean(nSum);
                continue;
            }
            unsigned __int128 nInside = 0;
            for (std::uint32_t x = span.nFirst + 1; x < span.nLast; ++x)
                nInside += pCol[x];
            unsigned __int128 nSum =
                nInside * m_nOutWidth +
                static_cast<unsigned __int128>(span.nFirstWeight) * pCol[span.nFirst];
            if (span.nLast > span.nFirst)
                nSum += static_cast<unsigned __int128>(span.nLastWeight) * pCol[span.nLast];
            nOut = Mean(nSum);
        }
    }
    std::fill(s.full.begin(), s.full.end(), 0);
    s.nFullRows = 0;
    s.part.swap(s.next);
    std::fill(s.next.begin(), s.next.end(), 0);
}

// Runs every row of the band through one stripe, so source is called once per stripe for each row
// and must fill row.planes for the dots from nBegin up to nEnd.
void AreaReducer::AddToStripe(Stripe& s, std::size_t nRows, const PlaneSource& source) {
    const std::size_t nDots = s.nDotEnd - s.nDotBegin;
    const std::size_t nRowBytes = std::size_t{m_nOutWidth} * m_nChannels;
    StripeRow row;
    row.nBegin = s.nDotBegin;
    row.nEnd = s.nDotEnd;
    for (int c = 0; c < m_nChannels; ++c)
        row.scratch[c] = s.scratch.data() + c * nDots;
    std::size_t nEmitted = 0;
    for (std::size_t i = 0; i < nRows; ++i) {
        source(i, row);
        const RowStep step = m_steps[i];
        // A row with full weight may still emit, when its bottom edge meets the output row's
        // border.
        if (step.nWeight == m_nOutHeight) {
            // Wholly inside the output row: counted unweighted, weighted once when it is done.
            for (int c = 0; c < m_nChannels; ++c) {
                const std::uint8_t* __restrict pIn = row.planes[c];
                std::uint16_t* __restrict pFull = s.full.data() + c * nDots;
                for (std::size_t j = 0; j < nDots; ++j)
                    pFull[j] += pIn[j];
            }
            // Every 257 rows, full is folded into part, before a 16-bit count could exceed 257 x
            // 255 = 65535.
            if (++s.nFullRows == kFoldRows) {
                for (std::size_t v = 0; v < s.full.size(); ++v)
                    s.part[v] += std::uint64_t{m_nOutHeight} * s.full[v];
                std::fill(s.full.begin(), s.full.end(), 0);
                s.nFullRows = 0;
            }
        } else {
            // A row straddling the border splits its nOutHeight units: nThis go to the row being
            // finished, the rest to next.
            const std::uint64_t nThis = step.nWeight, nNext = m_nOutHeight - step.nWeight;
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
        // Every stripe sees the same m_steps, so nEmitted names the same output row in each, and
        // the stripes fill disjoint pixels of it.
        if (step.bEmits) FinishRow(s, m_out.data() + nEmitted++ * nRowBytes);
    }
}

void AreaReducer::AddPlanes(std::size_t nRows, const PlaneSource& source, const RowSink& fnOut) {
    // Where each row falls, in units of 1 / (nInHeight * nOutHeight) of the height, as across.
    m_steps.resize(nRows);
    std::size_t nEmits = 0;
    for (std::size_t i = 0; i < nRows; ++i) {
        // Example, 5 rows to 2: rows 0 and 1 lie wholly in output row 0, whose border is at 5. Row
        // 2, spanning [4,6), gets weight 1 and emits. Row 4, spanning [8,10), reaches the border
        // at 10 with full weight 2 and emits output row 1.
        const std::uint64_t nTop = (m_nInRow + i) * m_nOutHeight;
        const std::uint64_t nBottom = nTop + m_nOutHeight;
        const std::uint64_t nBorder = (std::uint64_t{m_nOutRow} + nEmits + 1) * m_nInHeight;
        // The second test stops emitting once all nOutHeight rows are out.
        const bool bEmits = nBottom >= nBorder && m_nOutRow + nEmits < m_nOutHeight;
        m_steps[i] = {static_cast<std::uint32_t>(std::min(nBottom, nBorder) - nTop), bEmits};
        nEmits += bEmits ? 1 : 0;
    }
    const std::size_t nRowBytes = std::size_t{m_nOutWidth} * m_nChannels;
    m_out.resize(nEmits * nRowBytes);
    const std::size_t nStripeBytes = nRows * (m_nInWidth / m_stripes.size() + 1) * m_nChannels;
    ForRowsInParallel(m_stripes.size(), nStripeBytes, [&](std::size_t nBegin, std::size_t nEnd) {
        for (std::size_t n = nBegin; n < nEnd; ++n)
            AddToStripe(m_stripes[n], nRows, source);
    });
    // The rows are handed to fnOut only after every stripe has finished, in top-to-bottom order.
    for (std::size_t r = 0; r < nEmits; ++r)
        fnOut(m_out.data() + r * nRowBytes);
    // These positions carry into the next call, which continues where this band ended.
    m_nInRow += nRows;
    m_nOutRow += static_cast<std::uint32_t>(nEmits);
}

void AreaReducer::AddRows(std::size_t nRows, const RowSource& rowAt, const RowSink& fnOut) {
    const int nChannels = m_nChannels;
    AddPlanes(
        nRows,
        [&](std::size_t i, StripeRow& row) {
            // Each stripe reads rowAt(i) and copies only its own dot range out of the interleaved
            // row into per-channel planes in that stripe's scratch.
            const std::uint8_t* pRow = rowAt(i);
            for (int c = 0; c < nChannels; ++c) {
                for (std::uint32_t x = row.nBegin; x < row.nEnd; ++x)
                    row.scratch[c][x - row.nBegin] = pRow[std::size_t{x} * nChannels + c];
                row.planes[c] = row.scratch[c];
            }
        },
        fnOut);
}
