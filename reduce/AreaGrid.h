#pragma once
// How the dots of an image fall on the pixels of a smaller one when each pixel is the mean of the
// dots it covers: which dots each output column covers and by how much, which output rows each
// input row falls on, and the mean of a pixel's weighted sum rounded half up. Edges are compared
// in whole units (a dot's share of a pixel is a whole number of units of 1 / (input size x output
// size)), so every reducer built on it gives the same bytes for the same dots.
#include <cstddef>
#include <cstdint>
#include <vector>

class AreaGrid {
public:
    // From nInWidth x nInHeight to nOutWidth x nOutHeight, each at least 1 and at most the
    // input's side.
    AreaGrid(std::uint32_t nInWidth, std::uint32_t nInHeight, std::uint32_t nOutWidth,
             std::uint32_t nOutHeight);

    // The dots under output column p: nFirst .. nLast, the inner ones wholly (a width of
    // nOutWidth units each), the first and the last by the width given (nLastWeight is 0 when
    // nLast == nFirst).
    struct PixelSpan {
        std::uint32_t nFirst, nLast;
        std::uint64_t nFirstWeight, nLastWeight;
    };
    // How one input row falls on the output rows: the weight it gives to the output row being
    // gathered (in units of 1 / nInHeight of a pixel's height times nOutHeight), the rest going
    // to the next, and whether that output row is then complete.
    struct RowStep {
        std::uint32_t nWeight;
        bool bEmits;
    };

    std::uint32_t InWidth() const { return m_nInWidth; }
    std::uint32_t InHeight() const { return m_nInHeight; }
    std::uint32_t OutWidth() const { return m_nOutWidth; }
    std::uint32_t OutHeight() const { return m_nOutHeight; }
    // A pixel's area in units: the sum of its dots' weights.
    std::uint64_t Area() const { return m_nArea; }
    const std::vector<PixelSpan>& Columns() const { return m_columns; }
    // The output columns split into runs for the cores, a few a core so that uneven work evens
    // out: run n is pixels nPixelBegin .. nPixelEnd - 1, which reach dots nDotBegin .. nDotEnd - 1.
    struct ColumnRun {
        std::uint32_t nPixelBegin, nPixelEnd;
        std::uint32_t nDotBegin, nDotEnd;
    };
    std::vector<ColumnRun> ColumnRuns() const;

    // The steps of input rows nInRow .. nInRow + steps.size() - 1, with nOutRow output rows
    // emitted before them; the number of output rows they complete.
    std::size_t StepsFrom(std::uint64_t nInRow, std::uint32_t nOutRow,
                          std::vector<RowStep>& steps) const;

    // Whether a pixel's sum of 8-bit values, at most 255 x Area(), fits 64 bits.
    bool SumsFit64() const { return m_bSums64; }
    // A pixel's sum divided by its area, rounded half up, at most 255.
    std::uint8_t Mean(std::uint64_t nSum) const {
        // The floating estimate is exact unless the mean lies within a hair of a half.
        const double dMean = static_cast<double>(nSum) * m_dInverseArea + 0.5;
        const double dFloor = static_cast<double>(static_cast<std::uint64_t>(dMean));
        if (dMean - dFloor > 1e-6 && dMean - dFloor < 1 - 1e-6 && dMean < 256)
            return static_cast<std::uint8_t>(dFloor);
        return Mean(static_cast<unsigned __int128>(nSum));
    }
    std::uint8_t Mean(unsigned __int128 nSum) const;

private:
    std::uint32_t m_nInWidth, m_nInHeight, m_nOutWidth, m_nOutHeight;
    std::uint64_t m_nArea;
    double m_dInverseArea;
    bool m_bSums64;
    std::vector<PixelSpan> m_columns;
};
