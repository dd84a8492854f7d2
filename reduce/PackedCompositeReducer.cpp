#include "reduce/PackedCompositeReducer.h"

#include "platform/base/ParallelRows.h"
#include "reduce/CompositeDotCounts.h"
#include "reduce/CompositeLight.h"
#include "reduce/LaneFold.h"
#include "reduce/TwoLightMeans.h"

#include <algorithm>
#include <bit>

namespace {

// The bit of dot i (0 to 63) of a word of 64 dots loaded from eight stored bytes in memory order.
unsigned DotShift(unsigned i) {
    return std::endian::native == std::endian::little ? 8 * (i / 8) + 7 - i % 8 : 63 - i;
}

// The mask of dots [nBegin, nEnd) of one word.
std::uint64_t DotMask(unsigned nBegin, unsigned nEnd) {
    std::uint64_t nMask = 0;
    for (unsigned i = nBegin; i < nEnd; ++i)
        nMask |= std::uint64_t{1} << DotShift(i);
    return nMask;
}

} // namespace

struct PackedCompositeReducer::Stripe {
    std::uint32_t nPixelBegin = 0, nPixelEnd = 0; // the output pixels it makes
    std::uint32_t nWordBegin = 0, nWordEnd = 0;   // the 64-dot words reaching into them
    std::vector<FoldMark> marks;                  // one per pixel and the end
    std::vector<FoldColumn> columns;
    std::uint64_t nMostDots = 0;      // the most dots one of its pixels reaches
    CompositeDotCounts counts;        // of the full rows since they were last folded
    std::vector<std::uint64_t> lanes; // the same side by side
    bool bEdge = false;               // `edge` holds a row not yet folded
    std::uint32_t nEdgeWeight = 0;    // its share of the output row
    std::vector<std::uint64_t> edge;  // that row's counts side by side
    std::vector<std::uint64_t> part;  // per pixel, each count's weighted dots in the output row
    std::vector<std::uint64_t> next;  // and in the next output row

    FoldRow Row(std::uint32_t nOutWidth) const {
        return {marks.data(), columns.data(), Pixels(), nOutWidth, nMostDots};
    }
    std::size_t Words() const { return nWordEnd - nWordBegin; }
    std::size_t Pixels() const { return nPixelEnd - nPixelBegin; }
};

PackedCompositeReducer::PackedCompositeReducer(std::uint32_t nInWidth, std::uint32_t nInHeight,
                                               std::uint32_t nOutWidth, std::uint32_t nOutHeight,
                                               const CompositeLight& light)
    : PackedCompositeReducer(nInWidth, nInHeight, nOutWidth, nOutHeight,
                             {light.OneBitLight(false, false), light.OneBitLight(true, false),
                              light.OneBitLight(false, true), light.OneBitLight(true, true)}) {}

PackedCompositeReducer::PackedCompositeReducer(std::uint32_t nInWidth, std::uint32_t nInHeight,
                                               std::uint32_t nOutWidth, std::uint32_t nOutHeight,
                                               const std::array<std::uint8_t, 4>& lights)
    : m_grid(nInWidth, nInHeight, nOutWidth, nOutHeight) {
    for (int n = 0; n < 4; ++n)
        m_light[n] = lights[n];
    // Where a primary's ink, black and both darken alike, one count a primary tells its light.
    m_bInkOrBlack = lights[1] == lights[2] && lights[1] == lights[3];
    const std::vector<AreaGrid::PixelSpan>& spans = m_grid.Columns();
    const std::vector<AreaGrid::ColumnRun> runs = m_grid.ColumnRuns();
    m_stripes.resize(runs.size());
    for (std::size_t n = 0; n < runs.size(); ++n) {
        Stripe& s = m_stripes[n];
        s.nPixelBegin = runs[n].nPixelBegin;
        s.nPixelEnd = runs[n].nPixelEnd;
        s.nWordBegin = runs[n].nDotBegin / 64;
        s.nWordEnd = (runs[n].nDotEnd - 1) / 64 + 1;
        const auto markAt = [&](std::uint32_t nDot, std::uint32_t nBitDot) {
            FoldMark mark;
            mark.nWord = nDot / 64 - s.nWordBegin;
            mark.nBelowMask = DotMask(0, nDot % 64);
            if (mark.nWord == s.nWordEnd - s.nWordBegin) { // the end, past the last word
                mark.nWord -= 1;
                mark.nBelowMask = ~std::uint64_t{0};
            }
            mark.nBitWord = nBitDot / 64 - s.nWordBegin;
            mark.nBitShift = DotShift(nBitDot % 64);
            return mark;
        };
        for (std::uint32_t p = s.nPixelBegin; p < s.nPixelEnd; ++p) {
            const AreaGrid::PixelSpan& span = spans[p];
            s.marks.push_back(markAt(span.nFirst, span.nFirst));
            FoldColumn col;
            col.nFirstShort = nOutWidth - span.nFirstWeight;
            col.nLastShort = span.nLast > span.nFirst ? nOutWidth - span.nLastWeight : 0;
            col.bSharesLast = p + 1 < s.nPixelEnd && spans[p + 1].nFirst == span.nLast;
            s.columns.push_back(col);
            s.nMostDots = std::max<std::uint64_t>(s.nMostDots, span.nLast - span.nFirst + 1);
        }
        const std::uint32_t nLastDot = spans[s.nPixelEnd - 1].nLast;
        s.marks.push_back(markAt(nLastDot + 1, nLastDot));
        s.counts = CompositeDotCounts(m_bInkOrBlack, s.nWordBegin, s.Words());
        s.part.assign(kFoldLanes * s.Pixels(), 0);
        s.next.assign(kFoldLanes * s.Pixels(), 0);
    }
}

PackedCompositeReducer::~PackedCompositeReducer() = default;

void PackedCompositeReducer::AddEdgeRow(Stripe& s, const PackedRows& rows, std::size_t i,
                                        std::uint32_t nWeight) {
    if (s.bEdge) FoldCounts(s);
    s.counts.RowLanes(rows, i, s.edge);
    // Its shares of this output row and of the next are folded with the full rows.
    s.bEdge = true;
    s.nEdgeWeight = nWeight;
}

void PackedCompositeReducer::FoldCounts(Stripe& s) {
    FoldInput counts, edge;
    if (s.counts.Rows() > 0) {
        const int nSlices = s.counts.ToLanes(s.lanes);
        counts = {s.lanes.data(), nSlices, m_grid.OutHeight(), 0};
    }
    if (s.bEdge) edge = {s.edge.data(), 1, s.nEdgeWeight, m_grid.OutHeight() - s.nEdgeWeight};
    if (counts.pWords == nullptr && edge.pWords == nullptr) return;
    FoldLanes(counts, edge, s.counts.Counts(), s.Row(m_grid.OutWidth()), s.part.data(),
              edge.pWords ? s.next.data() : nullptr);
    s.counts.Clear();
    s.bEdge = false;
}

void PackedCompositeReducer::FinishRow(Stripe& s, std::uint8_t* pOut) {
    FoldCounts(s);
    const std::size_t nPixels = s.Pixels();
    const std::uint64_t nArea = m_grid.Area();
    const std::uint64_t* pSums = s.part.data();
    // A primary's sum of light from the weighted dots with its ink, with black and with both
    // (or with either); the rest of the pixel's area has neither.
    const auto mean = [&](std::uint64_t nNeither, std::uint64_t nInkOnly, std::uint64_t nBlackOnly,
                          std::uint64_t nBoth) {
        if (m_grid.SumsFit64())
            return m_grid.Mean(m_light[0] * nNeither + m_light[1] * nInkOnly +
                               m_light[2] * nBlackOnly + m_light[3] * nBoth);
        using Wide = unsigned __int128;
        return m_grid.Mean(Wide{m_light[0]} * nNeither + Wide{m_light[1]} * nInkOnly +
                           Wide{m_light[2]} * nBlackOnly + Wide{m_light[3]} * nBoth);
    };
    std::uint8_t* pPixels = pOut + 3 * std::size_t{s.nPixelBegin};
    if (m_bInkOrBlack) {
        TwoLightMeans(m_grid, m_light[0], m_light[1], pSums, nPixels, pPixels);
    } else {
        for (std::size_t p = 0; p < nPixels; ++p)
            for (int c = 0; c < 3; ++c) {
                const std::uint64_t nBlack = pSums[p * kFoldLanes + CompositeDotCounts::kBlackLane];
                const std::uint64_t nInk = pSums[p * kFoldLanes + c];
                const std::uint64_t nBoth =
                    pSums[p * kFoldLanes + CompositeDotCounts::kWithBlackLane + c];
                pPixels[3 * p + c] =
                    mean(nArea - nInk - nBlack + nBoth, nInk - nBoth, nBlack - nBoth, nBoth);
            }
    }
    s.part.swap(s.next);
    std::fill(s.next.begin(), s.next.end(), 0);
}

void PackedCompositeReducer::AddToStripe(Stripe& s, std::size_t nRows, const PackedRows& rows) {
    const std::uint32_t nOutHeight = m_grid.OutHeight();
    std::size_t nEmitted = 0;
    for (std::size_t i = 0; i < nRows;) {
        std::size_t nEnd = i + 1;
        if (m_band.Step(i).nWeight == nOutHeight) {
            // A run of rows wholly inside the output row, as long as the counters can count,
            // ending with the row that completes the output row.
            const std::size_t nRoom = CompositeDotCounts::kMostRows - s.counts.Rows();
            nEnd = i;
            while (nEnd < nRows && nEnd - i < nRoom && m_band.Step(nEnd).nWeight == nOutHeight)
                if (m_band.Step(nEnd++).bEmits) break;
            s.counts.AddRows(rows, i, nEnd - i);
            if (s.counts.Rows() == CompositeDotCounts::kMostRows) FoldCounts(s);
        } else {
            AddEdgeRow(s, rows, i, m_band.Step(i).nWeight);
        }
        if (m_band.Step(nEnd - 1).bEmits) FinishRow(s, m_band.OutRow(nEmitted++));
        i = nEnd;
    }
}

void PackedCompositeReducer::AddRows(std::size_t nRows, const PackedRows& rows,
                                     const RowSink& fnOut) {
    m_band.Begin(m_grid, nRows, std::size_t{m_grid.OutWidth()} * 3);
    // The work of a stripe as the bytes its colouring would take, for the choice of workers.
    const std::size_t nStripeBytes = nRows * (m_grid.InWidth() / m_stripes.size() + 1) * 3;
    ForRowsInParallel(m_stripes.size(), nStripeBytes, [&](std::size_t nBegin, std::size_t nEnd) {
        for (std::size_t n = nBegin; n < nEnd; ++n)
            AddToStripe(m_stripes[n], nRows, rows);
    });
    m_band.Finish(fnOut);
}
