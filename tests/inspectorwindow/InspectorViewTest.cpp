// The view alone: zoom with the wheel about the cursor and with the keys, pan by dragging, with
// the arrow keys and the scroll bars, and the pixels it shows.
#include "tests/inspectorwindow/InspectorFixture.h"

#include <QScrollBar>
#include <QTest>

#include <functional>

namespace {

class InspectorViewTest : public testing::Test {
protected:
    void SetUp() override {
        m_view.resize(320, 240);
        m_view.SetRenderer(std::make_shared<ViewRenderer>(TestJob()));
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
    }
    QWidget* Viewport() { return m_view.viewport(); }
    QPointF Centre() { return {Viewport()->width() / 2.0, Viewport()->height() / 2.0}; }
    // Every pixel of a grid over the viewport shows the dot under it (from one dot per pixel
    // up; below, pixels are averages of several dots).
    void ExpectPixelsShowDots() {
        if (m_view.Zoom() < 1) return;
        const QImage image = Grab(m_view);
        // From 8 pixels per dot the grid covers the first pixel row and column of each dot.
        const auto onGrid = [&](int x, int y) {
            if (m_view.Zoom() < 8) return false;
            const QPointF here = m_view.DotAt(QPointF(x + 0.5, y + 0.5));
            const QPointF before = m_view.DotAt(QPointF(x - 0.5, y - 0.5));
            return std::floor(here.x()) != std::floor(before.x()) ||
                   std::floor(here.y()) != std::floor(before.y());
        };
        for (int y = 1; y < image.height(); y += 7) {
            for (int x = 1; x < image.width(); x += 7) {
                const auto expected = ExpectedAt(m_view, x, y);
                if (!expected || onGrid(x, y)) continue;
                ASSERT_EQ(image.pixel(x, y) | 0xff000000u, *expected) << x << ", " << y;
            }
        }
    }

    // Positions are kept on whole device pixels: a zoom may move the anchor by up to half a pixel.
    double Slack() const { return 0.5 / m_view.Zoom() + 1e-9; }

    InspectorView m_view;
};

TEST_F(InspectorViewTest, OpensFittedWithTheWholeJobVisible) {
    EXPECT_DOUBLE_EQ(m_view.Zoom(), m_view.FitZoomNow());
    EXPECT_LT(m_view.Zoom(), 1.0);
    const QPointF topLeft = m_view.DotAt({0, 0});
    const QPointF bottomRight =
        m_view.DotAt({double(Viewport()->width()), double(Viewport()->height())});
    EXPECT_LE(topLeft.x(), 1e-9);
    EXPECT_LE(topLeft.y(), 1e-9);
    EXPECT_GE(bottomRight.x(), 640 - 1e-9);
    EXPECT_GE(bottomRight.y(), 480 - 1e-9);
}

TEST_F(InspectorViewTest, WheelZoomsAboutTheCursor) {
    m_view.ZoomOneToOne();
    const QPointF cursor(70, 50);
    const QPointF before = m_view.DotAt(cursor);
    SendWheel(Viewport(), cursor, 240);
    EXPECT_NEAR(m_view.Zoom(), 2.0, 1e-9);
    const QPointF after = m_view.DotAt(cursor);
    EXPECT_NEAR(after.x(), before.x(), Slack());
    EXPECT_NEAR(after.y(), before.y(), Slack());
    ExpectPixelsShowDots();
    SendWheel(Viewport(), cursor, -240);
    EXPECT_NEAR(m_view.Zoom(), 1.0, 1e-9);
}

TEST_F(InspectorViewTest, ZoomStopsAtItsLimits) {
    for (int i = 0; i < 40; ++i)
        SendWheel(Viewport(), Centre(), 120);
    EXPECT_DOUBLE_EQ(m_view.Zoom(), kMaxZoom);
    ExpectPixelsShowDots();
    for (int i = 0; i < 40; ++i)
        SendWheel(Viewport(), Centre(), -120);
    EXPECT_DOUBLE_EQ(m_view.Zoom(), m_view.FitZoomNow());
}

struct KeyCase {
    const char* name;
    double dStartZoom; // 0: fitted
    Qt::Key key;
    std::function<double(const InspectorView&)> expected;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class InspectorKeyTest : public InspectorViewTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(InspectorKeyTest, KeyChangesTheZoom) {
    const KeyCase& c = GetParam();
    if (c.dStartZoom > 0) m_view.ZoomAbout(c.dStartZoom, Centre());
    const QPointF centreDot = m_view.DotAt(Centre());
    QTest::keyClick(&m_view, c.key);
    EXPECT_NEAR(m_view.Zoom(), c.expected(m_view), 1e-9);
    if (c.key != Qt::Key_0) {
        // Keys zoom about the middle of the view.
        EXPECT_NEAR(m_view.DotAt(Centre()).x(), centreDot.x(), Slack());
        EXPECT_NEAR(m_view.DotAt(Centre()).y(), centreDot.y(), Slack());
    }
    ExpectPixelsShowDots();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, InspectorKeyTest,
    testing::Values(KeyCase{"OneIsOneDotPerPixel", 0, Qt::Key_1, [](auto&) { return 1.0; }},
                    KeyCase{"ZeroFits", 8, Qt::Key_0,
                            [](const InspectorView& v) { return v.FitZoomNow(); }},
                    KeyCase{"PlusDoubles", 2, Qt::Key_Plus, [](auto&) { return 4.0; }},
                    KeyCase{"MinusHalves", 8, Qt::Key_Minus, [](auto&) { return 4.0; }}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST_F(InspectorViewTest, DraggingMovesTheDotUnderTheCursorWithIt) {
    m_view.ZoomAbout(4, Centre());
    const QPointF from(200, 150);
    const QPointF to(120, 90);
    const QPointF grabbed = m_view.DotAt(from);
    Drag(Viewport(), from, to);
    const QPointF now = m_view.DotAt(to);
    EXPECT_NEAR(now.x(), grabbed.x(), Slack());
    EXPECT_NEAR(now.y(), grabbed.y(), Slack());
    ExpectPixelsShowDots();
}

TEST_F(InspectorViewTest, DraggingStopsAtTheJobsEdge) {
    m_view.ZoomAbout(4, {0, 0});
    Drag(Viewport(), {10, 10}, {300, 230});
    EXPECT_NEAR(m_view.DotAt({0, 0}).x(), 0, 1e-9);
    EXPECT_NEAR(m_view.DotAt({0, 0}).y(), 0, 1e-9);
}

TEST_F(InspectorViewTest, ArrowKeysAndScrollBarsPan) {
    m_view.ZoomAbout(2, {0, 0});
    QTest::keyClick(&m_view, Qt::Key_Right);
    EXPECT_NEAR(m_view.DotAt({0, 0}).x(), 24, 1e-9);
    QTest::keyClick(&m_view, Qt::Key_Down);
    EXPECT_NEAR(m_view.DotAt({0, 0}).y(), 24, 1e-9);
    EXPECT_EQ(m_view.horizontalScrollBar()->value(), 48);
    m_view.horizontalScrollBar()->setValue(100);
    EXPECT_NEAR(m_view.DotAt({0, 0}).x(), 50, 1e-9);
    ExpectPixelsShowDots();
}

TEST_F(InspectorViewTest, GridMarksDotBoundariesFromEightPixelsPerDot) {
    m_view.ZoomAbout(8, {0, 0});
    const QImage image = Grab(m_view);
    // Dot (2, 2) is cyan-free white except for the grid; its inside matches the dot, its edge
    // differs from it.
    const auto inside = ExpectedAt(m_view, 20, 20);
    ASSERT_TRUE(inside);
    EXPECT_EQ(image.pixel(20, 20) | 0xff000000u, *inside);
    EXPECT_NE(image.pixel(16, 20) | 0xff000000u, *inside);
}

TEST_F(InspectorViewTest, NonSquareDotsKeepTheirProportionsUnlessSquareIsAsked) {
    InspectedJob job = TestJob();
    job.nDpiX = 720;
    job.nDpiY = 1440;
    m_view.SetRenderer(std::make_shared<ViewRenderer>(job));
    m_view.ZoomOneToOne();
    const QPointF a = m_view.DotAt({0, 0});
    const QPointF b = m_view.DotAt({10, 10});
    // The finer axis (y) is one dot per pixel; x dots, twice as large, take two pixels.
    EXPECT_NEAR(b.y() - a.y(), 10, 1e-9);
    EXPECT_NEAR(b.x() - a.x(), 5, 1e-9);
    m_view.SetSquareDots(true);
    m_view.ZoomOneToOne();
    const QPointF c = m_view.DotAt({0, 0});
    const QPointF d = m_view.DotAt({10, 10});
    EXPECT_NEAR(d.x() - c.x(), 10, 1e-9);
    EXPECT_NEAR(d.y() - c.y(), 10, 1e-9);
    ExpectPixelsShowDots();
}

} // namespace

namespace {

// Fitted, a job of any proportions shows no scroll bar, whatever the view's size.
TEST(InspectorViewFit, HasNoScrollBars) {
    for (const auto& [nCols, nRows] :
         {std::pair{600, 400}, std::pair{400, 600}, std::pair{641, 427}}) {
        InspectorView view;
        view.SetRenderer(std::make_shared<ViewRenderer>(
            PatternJob(1, 4, nCols, nRows, [](int, int x, int y) { return (x + y) % 3 == 0; })));
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        for (int n = 0; n < 40; ++n) {
            const int nWidth = 200 + 17 * n, nHeight = 150 + 13 * n;
            view.resize(nWidth, nHeight);
            view.ZoomToFit();
            QApplication::processEvents();
            EXPECT_FALSE(view.horizontalScrollBar()->isVisible())
                << nCols << " x " << nRows << " in " << nWidth << " x " << nHeight;
            EXPECT_FALSE(view.verticalScrollBar()->isVisible())
                << nCols << " x " << nRows << " in " << nWidth << " x " << nHeight;
        }
    }
}

} // namespace
