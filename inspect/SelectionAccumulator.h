#pragma once
// The selection figures gathered from rows fed in order, a band at a time: the inspector feeds
// it the decoded layers of the job it shows, `tintarium-cli info` the bands of its one pass over
// the file, and both get the same figures from the same code. The rectangle's columns are split
// into strips, one per core, each with its own window tallies; what is kept between bands is the
// window's rows of per-dot totals, so memory is bounded whatever the job's height.
#include "inspect/SelectionStats.h"
#include "inspect/WindowTally.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the figures need to know of a job besides its dots.
struct JobShape {
    int nWidth = 0;
    int nHeight = 0;
    int nLayers = 0;
    unsigned nColorBit = 8;
    int nDpiX = 0;
    int nDpiY = 0;
};

class SelectionAccumulator {
public:
    // Ready for rows, or nothing with a message in *psError when the rectangle misses the job or
    // the limit is not positive. nWindow is made a valid window (odd, 1..101).
    static std::optional<SelectionAccumulator> Plan(const JobShape& shape, DotRect rect,
                                                    int nWindow, int nLimitPercent,
                                                    std::string* psError = nullptr);

    // The rows the figures read, [FirstRow(), EndRow()): the rectangle's and the window's
    // context around it.
    int FirstRow() const { return m_nFirstRow; }
    int EndRow() const { return m_nEndRow; }

    // Adds rows [nFirstRow, nFirstRow + nRows) of every layer: ppRows[l] points at column 0 of
    // row nFirstRow of layer l, the next row pStrides[l] bytes on. Bands come in order of rows;
    // rows outside [FirstRow(), EndRow()) and rows already added are passed over. The strips are
    // shared among the cores.
    void AddRows(std::int64_t nFirstRow, std::size_t nRows, const std::uint8_t* const* ppRows,
                 const std::size_t* pStrides);

    // True once every row of [FirstRow(), EndRow()) has been added.
    bool Complete() const { return m_nNextRow >= m_nEndRow; }
    // The figures; meaningful once Complete().
    SelectionStats Result() const;

private:
    struct Strip {
        WindowTally all;
        std::optional<WindowTally> firstFour; // for jobs of more than four layers
        std::vector<LayerTally> layers;
    };

    SelectionAccumulator() = default;

    SelectionStats m_stats; // the plan: rectangle, size, window and limit
    unsigned m_nMaxCode = 1;
    unsigned m_nStep = 1; // the dot value of one code step: the reader stores code x step
    int m_nLayers = 0;
    int m_nFirstRow = 0, m_nEndRow = 0, m_nNextRow = 0;
    std::vector<Strip> m_strips;
};
