#pragma once
// Where an area reducer stands in its image as bands of input rows arrive: the rows added and
// emitted so far, how each row of the band being added falls on the output rows, and the output
// rows that band completes, handed on in order once every stripe has done its part.
#include "reduce/AreaGrid.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class BandSteps {
public:
    using RowSink = std::function<void(const std::uint8_t*)>;

    // Takes the steps of the next nRows input rows and makes room for the output rows they
    // complete, nRowBytes each; returns how many they complete.
    std::size_t Begin(const AreaGrid& grid, std::size_t nRows, std::size_t nRowBytes);
    const AreaGrid::RowStep& Step(std::size_t i) const { return m_steps[i]; }
    // Output row r of those the band completes.
    std::uint8_t* OutRow(std::size_t r) { return m_out.data() + r * m_nRowBytes; }
    // Hands the completed rows to fnOut in order and moves past the band.
    void Finish(const RowSink& fnOut);

private:
    std::uint64_t m_nInRow = 0;  // input rows added so far
    std::uint32_t m_nOutRow = 0; // output rows emitted so far
    std::size_t m_nRows = 0;     // of the band being added
    std::size_t m_nEmits = 0;
    std::size_t m_nRowBytes = 0;
    std::vector<AreaGrid::RowStep> m_steps;
    std::vector<std::uint8_t> m_out;
};
