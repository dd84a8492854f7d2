#pragma once
// The reduced composite of a job of one bit a dot, straight from the stored bits: the same bytes
// AreaReducer gives for the composite's light of every dot, without colouring a single dot.
//
// Down the rows lying wholly inside an output row the dots are counted 64 at once
// (CompositeDotCounts); across, the counts are summed per pixel with masks and popcounts, and the
// dots on a pixel's edge weighted by the share of them inside, once per output row (LaneFold). A
// row on the edge of an output row is kept aside and folded with them, its share going to each of
// the two output rows.
#include "reduce/AreaGrid.h"
#include "reduce/BandSteps.h"
#include "reduce/CompositeDotCounts.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class CompositeLight;

class PackedCompositeReducer {
public:
    // From nInWidth x nInHeight dots to nOutWidth x nOutHeight pixels (each at least 1 and at
    // most the input's side), with the lights of `light` (made for one bit a dot).
    PackedCompositeReducer(std::uint32_t nInWidth, std::uint32_t nInHeight, std::uint32_t nOutWidth,
                           std::uint32_t nOutHeight, const CompositeLight& light);
    // The same with a primary's light given: with neither ink, its own, black, both.
    PackedCompositeReducer(std::uint32_t nInWidth, std::uint32_t nInHeight, std::uint32_t nOutWidth,
                           std::uint32_t nOutHeight, const std::array<std::uint8_t, 4>& lights);
    ~PackedCompositeReducer();
    PackedCompositeReducer(const PackedCompositeReducer&) = delete;
    PackedCompositeReducer& operator=(const PackedCompositeReducer&) = delete;

    // Rows of the cyan, magenta, yellow and black layers as stored.
    using PackedRows = CompositeDotCounts::PackedRows;
    // An output row, red, green and blue bytes a pixel.
    using RowSink = std::function<void(const std::uint8_t*)>;

    // Adds the next nRows input rows; each output row completed by them goes to fnOut in order.
    void AddRows(std::size_t nRows, const PackedRows& rows, const RowSink& fnOut);

private:
    struct Stripe; // a run of output columns, reduced by one worker at a time

    void AddToStripe(Stripe& s, std::size_t nRows, const PackedRows& rows);
    void AddEdgeRow(Stripe& s, const PackedRows& rows, std::size_t i, std::uint32_t nWeight);
    void FoldCounts(Stripe& s);
    void FinishRow(Stripe& s, std::uint8_t* pOut);

    AreaGrid m_grid;
    std::uint64_t m_light[4];   // a primary's light: with neither ink, its own, black, both
    bool m_bInkOrBlack = false; // its own ink, black and both give the same light
    std::vector<Stripe> m_stripes;
    BandSteps m_band;
};
