#pragma once
// Where a comparison found changed dots, reduced to the size of a picture by their maximum, not
// their mean: a pixel holds every kind of change among the dots it covers, so that one changed dot
// stays visible at any reduction.
#include "reduce/PreviewSize.h"

#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

class ChangeMap {
public:
    // Kinds of change, or-ed together in a pixel.
    enum Kind : std::uint8_t {
        kOnlyA = 1, // ink only in A (under a tone window: more ink in A)
        kOnlyB = 2, // ink only in B (more ink in B)
        kBoth = 4,  // ink in both, different
    };

    // A job of nWidth x nHeight dots pictured at `size` (at most the job's own).
    ChangeMap(std::uint32_t nWidth, std::uint32_t nHeight, PreviewSize size);

    PreviewSize Size() const { return m_size; }
    // Marks dots xs of row y with their kinds.
    void Mark(int y, const std::vector<int>& xs, const std::vector<std::uint8_t>& kinds);
    // The kinds of the dots pixel (px, py) covers.
    std::uint8_t At(std::uint32_t px, std::uint32_t py) const {
        return m_kinds[static_cast<std::size_t>(py) * m_size.nWidth + px];
    }
    // Fades a picture of A of the map's size (8-bit, in blue, green, red order) to light grey and
    // paints every marked pixel: red for ink only in A, blue for ink only in B, orange for ink in
    // both but different, and orange too where a pixel holds changes of more than one kind.
    void Paint(cv::Mat& rgb) const;

    // The colour of a pixel's kinds, RGB.
    static cv::Vec3b ColourOf(std::uint8_t nKinds);

private:
    PreviewSize m_size;
    std::vector<std::uint32_t> m_columnOf; // the pixel column of each dot column
    std::vector<std::uint32_t> m_rowOf;    // the pixel row of each dot row
    std::vector<std::uint8_t> m_kinds;
};
