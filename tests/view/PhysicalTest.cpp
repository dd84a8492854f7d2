// Physical coordinates, markers and the segment test.
#include "ViewFixture.h"

#include <cmath>
#include <limits>
#include <string>

namespace {
// A 440 x 260 client at zoom 1 makes 2 pixels per unit of the default 220 x 130 area.
class PhysicalTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        m_view.MoveWindow(10, 20, 440, 260);
        QtTestInput::SetCursorPos(Outside());
    }
};

TEST_F(PhysicalTest, DefaultAreaMapsAroundTheCentre) {
    m_view.UpdateCanvas();
    double dX = 0, dY = 0;
    m_view.GetPixelsPerUnit(&dX, &dY);
    EXPECT_EQ(dX, 2.0);
    EXPECT_EQ(dY, 2.0);
    // The centre pixel stands for the physical origin until an area is set; y grows upwards.
    EXPECT_EQ(m_view.PhysicalToCanvas(0.0, 0.0), CPoint(220, 130));
    EXPECT_EQ(m_view.PhysicalToCanvas(10.0, 5.0), CPoint(240, 120));
    EXPECT_EQ(m_view.PhysicalToCanvas(-110.0, -65.0), CPoint(0, 260));
    // The way back does not mirror y.
    m_view.CanvasToPhysical(240, 120, &dX, &dY);
    EXPECT_EQ(dX, 10.0);
    EXPECT_EQ(dY, -5.0);
}

TEST_F(PhysicalTest, NewAreaTakesEffectWithTheNextLayout) {
    m_view.UpdateCanvas();
    m_view.SetPhysicalSize(100.0, 200.0, true);
    double dX = 0, dY = 0;
    m_view.GetPixelsPerUnit(&dX, &dY);
    EXPECT_EQ(dX, 2.0);
    m_view.UpdateCanvas();
    m_view.GetPixelsPerUnit(&dX, &dY);
    EXPECT_DOUBLE_EQ(dX, 2.2);
    EXPECT_DOUBLE_EQ(dY, 2.6);
    // The centre pixel now stands for the centre of the area.
    EXPECT_EQ(m_view.PhysicalToCanvas(100.0, 50.0), CPoint(220, 130));
    EXPECT_EQ(m_view.PhysicalToCanvas(0.0, 0.0), CPoint(0, 260));
}

TEST_F(PhysicalTest, ZoomScalesTheMapping) {
    m_view.SetZoom(2.0);
    m_view.UpdateCanvas();
    double dX = 0, dY = 0;
    m_view.GetPixelsPerUnit(&dX, &dY);
    EXPECT_EQ(dX, 4.0);
    EXPECT_EQ(m_view.PhysicalToCanvas(0.0, 0.0), CPoint(440, 260));
    EXPECT_EQ(m_view.PhysicalToCanvas(10.0, 5.0), CPoint(480, 240));
}

// Without a layout (or with an area of no extent) there is no scale, and no physical point.
TEST_F(PhysicalTest, NoScaleGivesNoPhysicalPoint) {
    double dX = 0, dY = 0;
    m_view.CanvasToPhysical(10, 10, &dX, &dY);
    EXPECT_TRUE(std::isnan(dX));
    EXPECT_TRUE(std::isnan(dY));
    m_view.SetPhysicalSize(0.0, -5.0, true);
    m_view.UpdateCanvas();
    m_view.GetPixelsPerUnit(&dX, &dY);
    EXPECT_EQ(dX, 0.0);
    EXPECT_EQ(dY, 0.0);
    m_view.SetPhysicalSize(1e-300, 1e-300, true);
    m_view.UpdateCanvas();
    // Points far beyond the pixel range are held at its edge.
    const CPoint pt = m_view.PhysicalToCanvas(1e300, -1e300);
    EXPECT_EQ(pt.x, std::numeric_limits<int>::max());
    EXPECT_EQ(pt.y, std::numeric_limits<int>::max());
}

TEST_F(PhysicalTest, MarkerIsDrawnOnlyInsideTheViewport) {
    m_view.UpdateCanvas();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 440, 260);
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 440, 260, RGB(0, 0, 0));
    CPen pen(PS_SOLID, 1, RGB(255, 255, 0));
    CBrush brush(RGB(0, 255, 0));
    m_view.DrawMarker(10.0, 5.0, &dc, &pen, &brush);
    EXPECT_EQ(dc.GetPixel(240, 120), RGB(0, 255, 0));
    EXPECT_EQ(dc.GetPixel(240, 115), RGB(255, 255, 0)); // top of the outline
    EXPECT_EQ(dc.GetPixel(240, 113), RGB(0, 0, 0));
    m_view.DrawMarker(200.0, 5.0, &dc, &pen, &brush); // canvas x 620: outside
    m_view.DrawMarker(0.0, -65.0, &dc, &pen, &brush); // canvas y 260: just below, outside
    for (int x = 0; x < 440; ++x)
        ASSERT_EQ(dc.GetPixel(x, 259), RGB(0, 0, 0)) << x;
}

struct SegmentCase {
    const char* szName;
    double px, py, ax, ay, bx, by, dTolerance;
    bool bOnSegment;
};
void PrintTo(const SegmentCase& c, std::ostream* os) {
    *os << c.szName;
}

class IsOnSegmentTest : public testing::TestWithParam<SegmentCase> {};

TEST_P(IsOnSegmentTest, ComparesTheDetourWithTheTolerance) {
    const SegmentCase c = GetParam();
    EXPECT_EQ(PlatformUI::IsOnSegment(c.px, c.py, c.ax, c.ay, c.bx, c.by, c.dTolerance),
              c.bOnSegment);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, IsOnSegmentTest,
    testing::Values(SegmentCase{"AtTheStart", 0, 0, 0, 0, 10, 0, 0.001, true},
                    SegmentCase{"AtTheEnd", 10, 0, 0, 0, 10, 0, 0.001, true},
                    SegmentCase{"OneOffTheMiddleWithinThreeTenths", 5, 1, 0, 0, 10, 0, 0.3, true},
                    SegmentCase{"OneOffTheMiddleNotWithinOneTenth", 5, 1, 0, 0, 10, 0, 0.1, false},
                    SegmentCase{"BeyondTheEnd", 12, 0, 0, 0, 10, 0, 1.0, false},
                    SegmentCase{"ZeroToleranceIsStrict", 5, 0, 0, 0, 10, 0, 0.0, false}),
    [](const testing::TestParamInfo<SegmentCase>& info) { return info.param.szName; });

TEST(IsOnSegment, IntegerFormGivesTheSameAnswer) {
    EXPECT_TRUE(PlatformUI::IsOnSegment(CPoint(5, 1), CPoint(0, 0), CPoint(10, 0), 1));
    EXPECT_FALSE(PlatformUI::IsOnSegment(CPoint(5, 3), CPoint(0, 0), CPoint(10, 0), 1));
    EXPECT_TRUE(PlatformUI::IsOnSegment(CPoint(3, 4), CPoint(3, 4), CPoint(-7, 9), 1));
}

TEST(Distance, IsEuclidean) {
    EXPECT_EQ(PlatformUI::Distance(1, 2, 4, 6), 5.0);
    EXPECT_EQ(PlatformUI::Distance(-3, 0, -3, 0), 0.0);
}

} // namespace
