#pragma once
// Draws the difference between two jobs over a picture already in a target: the picture is
// greyed and lightened, and every pixel that covers a changed dot of a visible plate takes the
// colour of its change (only in A, only in B, changed; a pixel with dots only in A and dots only
// in B counts as changed). At one dot per pixel and above each pixel shows the dot under its
// centre, compared from both jobs' rows; below, each pixel joins the texels of the difference
// levels that cover its dots, so that one changed dot marks its pixel at any reduction (the
// levels' texels may be larger than a pixel: the mark then covers the texel). Until the levels
// are there, the dots under the pixel centres are compared.
#include "inspect/DifferenceLevels.h"
#include "inspect/DotDifference.h"
#include "inspect/InkOrder.h"
#include "inspect/InspectedJob.h"
#include "inspect/ViewGeometry.h"

#include <cstdint>
#include <memory>
#include <vector>

struct RenderTarget;

class DifferenceMarks {
public:
    static constexpr Rgb8 kOnlyA{220, 30, 30};
    static constexpr Rgb8 kOnlyB{30, 100, 240};
    static constexpr Rgb8 kChanged{235, 160, 0};

    // Per worker, the rows a frame needs, kept from frame to frame.
    struct Scratch {
        std::vector<int> cols, ends;
        std::vector<std::uint8_t> a, b, changes, joined, pixels;
        std::vector<std::uint16_t> texels;
    };

    DifferenceMarks(InspectedJob a, InspectedJob b);

    const InspectedJob& A() const { return m_a; }
    const InspectedJob& B() const { return m_b; }
    // The larger of the two jobs' sizes and layer counts: what the comparison covers.
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int Plates() const { return m_nPlates; }
    const DotDifference& Difference() const { return m_difference; }

    // A copy with the levels (or none).
    std::shared_ptr<const DifferenceMarks>
    WithLevels(std::shared_ptr<const DifferenceLevels> levels) const;
    const std::shared_ptr<const DifferenceLevels>& Levels() const { return m_levels; }

    // The change at one dot of a plate (kSame outside both jobs).
    DotChange At(int nPlate, int x, int y) const;

    // Marks pixels [x0, x1) x [y0, y1) of the target for the plates of nPlateMask (bit p for
    // plate p).
    void Draw(const ViewGeometry& view, std::uint32_t nPlateMask, const RenderTarget& target,
              int x0, int y0, int x1, int y1, Scratch& scratch) const;

private:
    // The joined changes of the plates along dot row y, for the dots of the pixel columns in
    // s.cols (ascending; -1 outside): into s.pixels, one a column. bSampled reads the columns
    // alone, else the span they cover.
    void DotRow(std::uint32_t nPlateMask, int y, int nCols, bool bSampled, Scratch& s) const;

    InspectedJob m_a, m_b;
    DotDifference m_difference;
    std::shared_ptr<const DifferenceLevels> m_levels;
    int m_nWidth = 0, m_nHeight = 0, m_nPlates = 0;
};
