#pragma once
// Shrinks an 8-bit image arriving a band of rows at a time to a smaller size by averaging, for
// each output pixel, the dots it covers, weighting a dot on its edge by the share of it that lies
// inside. Halftone dots so become the grey they print as, with no aliasing, in the memory of an
// output row or two whatever the size of the input.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class AreaReducer {
public:
    // From nInWidth x nInHeight to nOutWidth x nOutHeight (each at least 1 and at most the input's
    // side), nChannels bytes a dot.
    AreaReducer(std::uint32_t nInWidth, std::uint32_t nInHeight, std::uint32_t nOutWidth,
                std::uint32_t nOutHeight, int nChannels);

    using RowSource = std::function<const std::uint8_t*(std::size_t)>;
    using RowSink = std::function<void(const std::uint8_t*)>;

    // Adds the next nRows input rows (rowAt(i) is row i of them); each output row completed by
    // them goes to fnOut in order. The rows are reduced across on all cores.
    void AddRows(std::size_t nRows, const RowSource& rowAt, const RowSink& fnOut);

private:
    void ReduceAcross(const std::uint8_t* pRow, double* pOut) const;
    void EmitRow(const RowSink& fnOut);

    std::uint32_t m_nOutWidth;
    std::uint32_t m_nOutHeight;
    int m_nChannels;
    double m_dScaleX; // input dots an output pixel spans across
    double m_dScaleY; // and down
    std::uint32_t m_nInWidth;
    std::uint32_t m_nInHeight;
    // For input dot x: the output pixel its left part falls in, and the share of it there (the
    // rest falls in the next pixel).
    std::vector<std::uint32_t> m_firstPixel;
    std::vector<double> m_firstShare;
    std::uint64_t m_nInRow = 0;   // input rows added so far
    std::uint32_t m_nOutRow = 0;  // output rows emitted so far
    std::vector<double> m_across; // a band's rows reduced across
    std::vector<double> m_sum;    // the output row being gathered
    std::vector<double> m_next;   // and the one after it, which an input row may reach into
    std::vector<std::uint8_t> m_out;
};
