// Rectangles and ellipses with the selected pen and brush: outline, fill, pen styles, background
// mode, and clipping at every edge.
#include "tests/platform/gdi/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace gdi_test;

namespace {

// Pen red and brush blue both differ from the canvas's sentinel fill, so each pixel shows whether
// the pen, the brush or neither touched it.
constexpr COLORREF kPen = RGB(255, 0, 0);
constexpr COLORREF kBrush = RGB(0, 0, 255);

// A canvas with a red pen and a blue brush selected.
class ShapeFixture : public ::testing::Test {
protected:
    // Every TEST_F draws on an 8x6 sentinel canvas with this pen and brush unless it selects
    // others.
    ShapeFixture() : canvas(8, 6), pen(PS_SOLID, 1, kPen), brush(kBrush) {
        canvas.dc.SelectObject(&pen);
        canvas.dc.SelectObject(&brush);
    }
    // The expected canvas: pen on the frame of r, brush inside it (if any), sentinel elsewhere.
    std::vector<COLORREF> Framed(const CRect& r, std::optional<COLORREF> inside,
                                 int width = 1) const {
        // Built row by row in the same order as TestCanvas::Pixels, so the two vectors compare
        // directly. For r = (1,1,6,5) and width 1, columns 1 and 5 and rows 1 and 4 get the pen,
        // and x 2..4, y 2..3 get inside.
        std::vector<COLORREF> out;
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x) {
                // PtInRect leaves out the right column and bottom row, so the far frame lies at
                // right - 1 and bottom - 1, like GDI's exclusive lower-right corner.
                if (!r.PtInRect(CPoint(x, y)))
                    out.push_back(kSentinel);
                else if (x < r.left + width || x >= r.right - width || y < r.top + width ||
                         y >= r.bottom - width)
                    out.push_back(kPen);
                else
                    out.push_back(inside.value_or(kSentinel));
            }
        return out;
    }
    TestCanvas canvas;
    CPen pen;
    CBrush brush;
};

TEST_F(ShapeFixture, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
    // The outline covers x 1..5 and y 1..4, because the right and bottom coordinates are
    // exclusive.
    EXPECT_TRUE(canvas.dc.Rectangle(1, 1, 6, 5));
    EXPECT_EQ(canvas.Pixels(), Framed(CRect(1, 1, 6, 5), kBrush));
}

TEST_F(ShapeFixture, HollowBrushLeavesTheInside) {
    // The outline is still drawn, and only the interior keeps the sentinel.
    canvas.dc.SelectStockObject(HOLLOW_BRUSH);
    canvas.dc.Rectangle(CRect(1, 1, 6, 5));
    EXPECT_EQ(canvas.Pixels(), Framed(CRect(1, 1, 6, 5), std::nullopt));
}

TEST_F(ShapeFixture, WidePenDrawsInsideTheRectangle) {
    // With width 2 the expected frame is two pixels thick and stays within 0..6 by 0..5, so the
    // wide pen grows inward, not past the given rectangle.
    CPen wide(PS_SOLID, 2, kPen);
    canvas.dc.SelectObject(&wide);
    canvas.dc.Rectangle(0, 0, 7, 6);
    EXPECT_EQ(canvas.Pixels(), Framed(CRect(0, 0, 7, 6), kBrush, 2));
    // Selecting the fixture pen again deselects the local pen before it is destroyed at the end of
    // the test.
    canvas.dc.SelectObject(&pen);
}

TEST_F(ShapeFixture, NullPenFillsTheWholeRectangle) {
    // With no outline, the brush covers the edge pixels as well: x 2..4, y 1..2.
    canvas.dc.SelectStockObject(NULL_PEN);
    canvas.dc.Rectangle(2, 1, 5, 3);
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            EXPECT_EQ(canvas.dc.GetPixel(x, y),
                      CRect(2, 1, 5, 3).PtInRect(CPoint(x, y)) ? kBrush : kSentinel);
}

// Corners given as right, bottom, left, top must give the same frame as CRect(1, 1, 6, 5).
TEST_F(ShapeFixture, ReversedCornersAreNormalised) {
    canvas.dc.Rectangle(6, 5, 1, 1);
    EXPECT_EQ(canvas.Pixels(), Framed(CRect(1, 1, 6, 5), kBrush));
}

// Dashes of 18 drawn and 6 left run clockwise from the top-left corner; the gaps keep what was
// there in TRANSPARENT mode and take the background colour in OPAQUE mode.
TEST(ShapeDashes, DashedOutlineFollowsThePatternAndBackgroundMode) {
    // Each mode gets a fresh canvas, so the TRANSPARENT run cannot leave marks that the OPAQUE run
    // would see.
    for (int bkMode : {TRANSPARENT, OPAQUE}) {
        TestCanvas canvas(32, 12);
        CPen dashed(PS_DASH, 1, RGB(255, 0, 255));
        canvas.dc.SelectObject(&dashed);
        canvas.dc.SelectStockObject(HOLLOW_BRUSH);
        canvas.dc.SetBkMode(bkMode);
        canvas.dc.SetBkColor(RGB(0, 255, 0));
        canvas.dc.Rectangle(0, 0, 30, 10);
        // Only OPAQUE paints the gaps, in the background colour set just above.
        const COLORREF gap = bkMode == OPAQUE ? RGB(0, 255, 0) : kSentinel;
        // position counts outline pixels around the perimeter. Top x 0..29 gives 0..29, right y
        // 1..9 gives 30..38, bottom x 28..0 gives 39..67, left y 8..1 gives 68..75. For example, x
        // = 18..23 on the top edge are gaps, and bottom x = 28 (position 39, 39 % 24 = 15) is
        // drawn.
        auto expect = [&](int x, int y, int position) {
            const bool on = position % 24 < 18;
            EXPECT_EQ(canvas.dc.GetPixel(x, y), on ? RGB(255, 0, 255) : gap)
                << "(" << x << "," << y << ") position " << position << " mode " << bkMode;
        };
        for (int x = 0; x < 30; ++x)
            expect(x, 0, x); // top edge, left to right
        for (int y = 1; y < 10; ++y)
            expect(29, y, 30 + y - 1); // right edge, downwards
        for (int x = 28; x >= 0; --x)
            expect(x, 9, 39 + 28 - x); // bottom edge, right to left
        for (int y = 8; y >= 1; --y)
            expect(0, y, 68 + 8 - y);                   // left edge, upwards
        EXPECT_EQ(canvas.dc.GetPixel(5, 5), kSentinel); // hollow inside
        // Column 30 is the exclusive right edge of the rectangle, so it stays sentinel.
        EXPECT_EQ(canvas.dc.GetPixel(30, 0), kSentinel);
    }
}

TEST_F(ShapeFixture, EllipseFillsInsideItsRectangleSymmetrically) {
    canvas.dc.Ellipse(0, 0, 8, 6);
    EXPECT_EQ(canvas.dc.GetPixel(0, 0), kSentinel); // corners stay
    EXPECT_EQ(canvas.dc.GetPixel(7, 5), kSentinel);
    EXPECT_EQ(canvas.dc.GetPixel(3, 0), kPen); // outline at the extremes
    EXPECT_EQ(canvas.dc.GetPixel(0, 2), kPen);
    EXPECT_EQ(canvas.dc.GetPixel(3, 2), kBrush); // filled centre
    // A pixel must match its mirror across the box centre, 7 - x horizontally and 5 - y
    // vertically.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(canvas.dc.GetPixel(x, y), canvas.dc.GetPixel(7 - x, y)) << x << "," << y;
            EXPECT_EQ(canvas.dc.GetPixel(x, y), canvas.dc.GetPixel(x, 5 - y)) << x << "," << y;
        }
    canvas.dc.SelectStockObject(HOLLOW_BRUSH);
    // The canvas is reset before the hollow ellipse, so a sentinel centre proves the second draw
    // left it alone.
    canvas.dc.FillSolidRect(0, 0, 8, 6, kSentinel);
    canvas.dc.Ellipse(CRect(0, 0, 8, 6));
    EXPECT_EQ(canvas.dc.GetPixel(3, 2), kSentinel);
    EXPECT_EQ(canvas.dc.GetPixel(3, 0), kPen);
}

// A shape drawn partly or wholly off a small canvas leaves there exactly the part of the same
// shape drawn well inside a large canvas.
struct ClipShapeCase {
    // Both PrintTo and the instantiation's name generator use this name.
    const char* name;
    int left, top, right, bottom;
};

void PrintTo(const ClipShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class ShapeClipping : public ::testing::TestWithParam<ClipShapeCase> {};

TEST_P(ShapeClipping, MatchesTheSameShapeCroppedFromALargeCanvas) {
    const ClipShapeCase& c = GetParam();
    // The large canvas is 90x88. Shifting by 40 puts even PastAllEdges (-7..21 by -9..19) at
    // 33..61 by 31..59, wholly inside it, so the large canvas holds the unclipped shape.
    constexpr int kW = 10, kH = 8, kOffset = 40;
    // Shape 0 is a solid rectangle, 1 a dotted rectangle (checks the dot phase after clipping),
    // and 2 an ellipse.
    for (int shape = 0; shape < 3; ++shape) {
        TestCanvas small(kW, kH);
        TestCanvas large(kW + 2 * kOffset, kH + 2 * kOffset);
        CPen pen(shape == 1 ? PS_DOT : PS_SOLID, 1, kPen);
        CBrush brush(kBrush);
        for (TestCanvas* canvas : {&small, &large}) {
            canvas->dc.SelectObject(&pen);
            canvas->dc.SelectObject(&brush);
            // TRANSPARENT makes the dotted gaps keep the sentinel on both canvases.
            canvas->dc.SetBkMode(TRANSPARENT);
        }
        auto draw = [&](CDC& dc, int d) {
            if (shape == 2)
                dc.Ellipse(c.left + d, c.top + d, c.right + d, c.bottom + d);
            else
                dc.Rectangle(c.left + d, c.top + d, c.right + d, c.bottom + d);
        };
        draw(small.dc, 0);
        draw(large.dc, kOffset);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(small.dc.GetPixel(x, y), large.dc.GetPixel(x + kOffset, y + kOffset))
                    << "shape " << shape << " at " << x << "," << y;
    }
}

// OnePixel is just the bottom-right pixel of the 10x8 canvas. EntirelyOutside starts at x = 12, so
// the whole small canvas must stay sentinel.
INSTANTIATE_TEST_SUITE_P(Edges, ShapeClipping,
                         ::testing::Values(ClipShapeCase{"Inside", 1, 1, 9, 7},
                                           ClipShapeCase{"PastLeft", -5, 1, 6, 7},
                                           ClipShapeCase{"PastTop", 1, -6, 9, 5},
                                           ClipShapeCase{"PastRight", 4, 1, 17, 7},
                                           ClipShapeCase{"PastBottom", 1, 3, 9, 20},
                                           ClipShapeCase{"PastAllEdges", -7, -9, 21, 19},
                                           ClipShapeCase{"EntirelyOutside", 12, 1, 20, 7},
                                           ClipShapeCase{"OnePixel", 9, 7, 10, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShapeInput, FarCoordinatesAndMissingTargetsDrawNothing) {
    TestCanvas canvas(4, 4);
    // The spans are close to the whole int range; both calls must report failure and leave the
    // canvas untouched.
    EXPECT_FALSE(canvas.dc.Rectangle(-2147483647, 0, 2147483647, 3));
    EXPECT_FALSE(canvas.dc.Ellipse(0, -2147483647, 3, 2147483647));
    EXPECT_EQ(canvas.dc.GetPixel(1, 1), kSentinel);

    // Drawing fails, and even FillSolidRect leaves GetPixel returning CLR_INVALID.
    CDC memory; // only the empty default bitmap selected
    ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
    EXPECT_FALSE(memory.Rectangle(0, 0, 3, 3));
    memory.FillSolidRect(0, 0, 3, 3, kPen);
    EXPECT_EQ(memory.GetPixel(0, 0), CLR_INVALID);

    // A CDC that was never created must fail the same way.
    CDC none; // no handle at all
    EXPECT_FALSE(none.Ellipse(0, 0, 3, 3));
    none.FillSolidRect(0, 0, 3, 3, kPen);
    EXPECT_EQ(none.GetPixel(0, 0), CLR_INVALID);
}

TEST(ShapeInput, FillRectUsesTheBrushAndHollowFillsNothing) {
    TestCanvas canvas(4, 4);
    CBrush brush(kBrush);
    // Returns 1 for a rectangle hanging past the left and bottom edges. Column 2 is the exclusive
    // right edge, so it keeps the sentinel.
    EXPECT_EQ(canvas.dc.FillRect(CRect(-1, 1, 2, 9), &brush), 1);
    EXPECT_EQ(canvas.dc.GetPixel(1, 3), kBrush);
    EXPECT_EQ(canvas.dc.GetPixel(2, 3), kSentinel);
    CBrush hollow;
    ASSERT_TRUE(hollow.CreateStockObject(HOLLOW_BRUSH));
    canvas.dc.FillRect(CRect(0, 0, 4, 4), &hollow);
    EXPECT_EQ(canvas.dc.GetPixel(3, 0), kSentinel);
    CBrush empty;
    // A CBrush with no handle makes FillRect return 0.
    EXPECT_EQ(canvas.dc.FillRect(CRect(0, 0, 4, 4), &empty), 0);
}

} // namespace
