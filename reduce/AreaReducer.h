#pragma once
// Shrinks an 8-bit image arriving a band of rows at a time to a smaller size by averaging, for
// each output pixel, the dots it covers, weighting a dot on its edge by the share of it that lies
// inside. Halftone dots so become the grey they print as, with no aliasing, in the memory of an
// output row or two whatever the size of the input.
//
// The work is split into stripes of columns, each reduced on its own by one worker: a stripe sums
// its dots down the rows in whole numbers (a dot's share of a pixel is a whole number of units of
// 1 / (input size x output size)), and across only when an output row is complete, so that the
// work per input dot is one addition per channel.
#include "reduce/AreaGrid.h"
#include "reduce/BandSteps.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class AreaReducer {
public:
    static constexpr int kMaxChannels = 3;

    // From nInWidth x nInHeight to nOutWidth x nOutHeight (each at least 1 and at most the input's
    // side), nChannels (1 to 3) bytes a dot.
    AreaReducer(std::uint32_t nInWidth, std::uint32_t nInHeight, std::uint32_t nOutWidth,
                std::uint32_t nOutHeight, int nChannels);

    // Dots [nBegin, nEnd) of one input row, a plane per channel: the source either points the
    // planes at its own bytes or fills scratch (room for nEnd - nBegin dots per channel) and
    // points the planes there.
    struct StripeRow {
        std::uint32_t nBegin = 0;
        std::uint32_t nEnd = 0;
        const std::uint8_t* planes[kMaxChannels] = {};
        std::uint8_t* scratch[kMaxChannels] = {};
    };
    // Fills row.planes for row i of the rows being added. Called from several workers at once,
    // each with its own StripeRow.
    using PlaneSource = std::function<void(std::size_t i, StripeRow& row)>;
    using RowSource = std::function<const std::uint8_t*(std::size_t)>;
    // An output row, nChannels bytes a pixel interleaved.
    using RowSink = std::function<void(const std::uint8_t*)>;

    // Adds the next nRows input rows; each output row completed by them goes to fnOut in order.
    void AddPlanes(std::size_t nRows, const PlaneSource& source, const RowSink& fnOut);
    // The same from interleaved rows (rowAt(i) is row i of them, nChannels bytes a dot).
    void AddRows(std::size_t nRows, const RowSource& rowAt, const RowSink& fnOut);

private:
    struct Stripe {
        std::uint32_t nPixelBegin = 0, nPixelEnd = 0; // the output pixels it makes
        std::uint32_t nDotBegin = 0, nDotEnd = 0;     // the input dots reaching into them
        std::uint32_t nFullRows = 0;                  // rows in `full` since it was last folded
        std::vector<std::uint16_t> full;   // per channel and dot: rows that lie wholly inside
        std::vector<std::uint64_t> part;   // weighted rows on the edge of the row being gathered
        std::vector<std::uint64_t> next;   // and their share of the next row
        std::vector<std::uint64_t> totals; // one channel's columns summed down the output row
        std::vector<std::uint8_t> scratch;
    };

    void AddToStripe(Stripe& s, std::size_t nRows, const PlaneSource& source);
    void FinishRow(Stripe& s, std::uint8_t* pOut) const;

    AreaGrid m_grid;
    int m_nChannels;
    std::vector<Stripe> m_stripes;
    BandSteps m_band;
};
