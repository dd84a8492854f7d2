// Wheel zoom about the cursor, its limits, canvas layout, and right-button panning.
#include "ViewFixture.h"

#include <cmath>

namespace {
// The canvas point under a client point, in unzoomed picture pixels.
double PicturePoint(LONG nClient, LONG nViewOrigin, double dZoom) {
    // The client offset plus the viewport origin gives the canvas pixel, and dividing by the zoom
    // gives the picture pixel: (60 + 6) / 1.1 = 60, as before the notch (60 + 0) / 1.0.
    return (nClient + nViewOrigin) / dZoom;
}

// The viewport must lie inside the canvas on all four sides.
void ExpectInsideCanvas(const PlatformUI& view) {
    const CRect rcView = view.GetViewport();
    const CSize canvas = view.GetCanvasSize();
    EXPECT_GE(rcView.left, 0);
    EXPECT_GE(rcView.top, 0);
    EXPECT_LE(rcView.right, canvas.cx);
    EXPECT_LE(rcView.bottom, canvas.cy);
}
} // namespace

TEST_F(ViewTest, WheelNotchZoomsByATenthAboutTheCursor) {
    SetUpView(true);
    const CPoint cursor(60, 50);
    WheelAt(cursor, 120);
    EXPECT_DOUBLE_EQ(m_view.GetZoom(), 1.1);
    EXPECT_EQ(m_view.GetCanvasSize(), CSize(220, 165));
    // Keeping the picture point under (60, 50) in place moves the origin to 60 * 1.1 - 60 = 6 and
    // 50 * 1.1 - 50 = 5.
    EXPECT_EQ(m_view.GetViewport(), CRect(6, 5, 6 + kWidth, 5 + kHeight));
    EXPECT_FALSE(m_view.IsDirty()); // drawn at once
    // The paint callback has been handed the new viewport.
    EXPECT_EQ(g_log.views.back(), m_view.GetViewport());
}

// Several steps in, the cursor moving between them: the picture point under it stays put.
TEST_F(ViewTest, PictureUnderTheCursorStaysWithinAPixel) {
    SetUpView(true);
    // Five cursor points are used in turn over 12 notches, ending near zoom 1.1^12 = 3.14, below
    // the cap of 8.
    const CPoint cursors[] = {{60, 50}, {150, 30}, {190, 140}, {10, 120}, {100, 75}};
    for (int nStep = 0; nStep < 12; ++nStep) {
        const CPoint cursor = cursors[nStep % 5];
        const double dZoomBefore = m_view.GetZoom();
        const CRect before = m_view.GetViewport();
        WheelAt(cursor, 120);
        const CRect after = m_view.GetViewport();
        const double dZoomAfter = m_view.GetZoom();
        // The one-pixel tolerance allows for the viewport origin being whole pixels.
        EXPECT_NEAR(PicturePoint(cursor.x, after.left, dZoomAfter),
                    PicturePoint(cursor.x, before.left, dZoomBefore), 1.0)
            << "step " << nStep;
        EXPECT_NEAR(PicturePoint(cursor.y, after.top, dZoomAfter),
                    PicturePoint(cursor.y, before.top, dZoomBefore), 1.0)
            << "step " << nStep;
        ExpectInsideCanvas(m_view);
    }
}

TEST_F(ViewTest, SmallWheelDeltaChangesNothing) {
    SetUpView(true);
    const int nFrames = g_log.nFrames;
    // Both deltas are smaller than one notch of 120, so nothing changes and no frame is drawn.
    WheelAt(CPoint(60, 50), 60);
    WheelAt(CPoint(60, 50), -100);
    EXPECT_EQ(m_view.GetZoom(), 1.0);
    EXPECT_EQ(m_view.GetCanvasSize(), CSize(kWidth, kHeight));
    EXPECT_EQ(g_log.nFrames, nFrames);
    EXPECT_FALSE(m_view.IsDirty());
}

TEST_F(ViewTest, ZoomStopsAtEightAndAtOne) {
    SetUpView(true);
    for (int i = 0; i < 25; ++i)
        WheelAt(CPoint(100, 75), 120);
    // 1.1^22 is already about 8.14, so within the 25 notches the zoom has been capped at 8.
    EXPECT_EQ(m_view.GetZoom(), 8.0);
    EXPECT_EQ(m_view.GetCanvasSize(), CSize(8 * kWidth, 8 * kHeight));
    ExpectInsideCanvas(m_view);
    for (int i = 0; i < 25; ++i)
        WheelAt(CPoint(100, 75), -120);
    EXPECT_EQ(m_view.GetZoom(), 1.0);
    // At zoom 1 the canvas equals the client area, so the viewport can only sit at the origin.
    EXPECT_EQ(m_view.GetViewport(), CRect(0, 0, kWidth, kHeight));
}

TEST_F(ViewTest, OneStepOutFromOnePointOneGivesOne) {
    SetUpView(true);
    WheelAt(CPoint(60, 50), 120);
    WheelAt(CPoint(60, 50), -120); // 0.99, raised to the floor
    EXPECT_EQ(m_view.GetZoom(), 1.0);
    EXPECT_EQ(m_view.GetCanvasSize(), CSize(kWidth, kHeight));
}

TEST_F(ViewTest, CursorOutsideKeepsTheTopLeftCornerClamped) {
    SetUpView(true);
    for (int i = 0; i < 3; ++i)
        WheelAt(CPoint(kWidth - 1, kHeight - 1), 120);
    const CRect before = m_view.GetViewport();
    ASSERT_GT(before.left, 30);
    QtTestInput::SetCursorPos(Outside());
    ASSERT_TRUE(QtTestInput::SendWheel(&m_view, 120, Outside()));
    // With the cursor outside the view, zooming in keeps the top-left corner where it was.
    EXPECT_EQ(m_view.GetViewport().TopLeft(), before.TopLeft());
    ASSERT_TRUE(QtTestInput::SendWheel(&m_view, -120, Outside()));
    ASSERT_TRUE(QtTestInput::SendWheel(&m_view, -120, Outside()));
    const CSize canvas = m_view.GetCanvasSize();
    // Two notches out from 1.4641 give 1.1859, a canvas about 237 wide, so the left edge may have
    // to be pulled back to fit.
    EXPECT_EQ(m_view.GetViewport().left, std::min(before.left, canvas.cx - kWidth));
    EXPECT_EQ(m_view.GetViewport().top, std::min(before.top, canvas.cy - kHeight));
    ExpectInsideCanvas(m_view);
}

TEST_F(ViewTest, WheelDoesNothingWithZoomOff) {
    SetUpView(false);
    WheelAt(CPoint(60, 50), 120);
    EXPECT_EQ(m_view.GetZoom(), 1.0);
    // With zoom off the wheel is ignored.
    EXPECT_EQ(m_view.GetViewport(), CRect(0, 0, kWidth, kHeight));
}

// After the control was resized, the next layout sizes the canvas for the new client area.
TEST_F(ViewTest, LayoutAfterAResizeCoversTheNewClientArea) {
    QtTestInput::SetCursorPos(Outside());
    m_view.SetZoom(2.0);
    SetUpView(true);
    // At zoom 2 the canvas of 200 x 150 becomes 400 x 300.
    EXPECT_EQ(m_view.GetCanvasSize(), CSize(400, 300));
    m_view.MoveWindow(10, 20, 300, 200);
    m_view.UpdateCanvas();
    // The new client area of 300 x 200 at zoom 2 gives 600 x 400.
    EXPECT_EQ(m_view.GetCanvasSize(), CSize(600, 400));
    EXPECT_EQ(m_view.GetViewport().Size(), CSize(300, 200));
    ExpectInsideCanvas(m_view);
}

class ViewPanTest : public ViewTest {
protected:
    void SetUp() override {
        // The base set-up runs first, so the view exists before zoom and callbacks are set.
        ViewTest::SetUp();
        QtTestInput::SetCursorPos(Outside());
        m_view.SetZoom(2.0);
        SetUpView(true);
        ASSERT_EQ(m_view.GetCanvasSize(), CSize(2 * kWidth, 2 * kHeight));
        ASSERT_EQ(m_view.GetViewport(), CRect(0, 0, kWidth, kHeight));
    }
    // Drags with the right button from `from` through `steps` moves of `by` each.
    void RightDrag(CPoint from, CPoint by, int steps) {
        Mouse(WM_RBUTTONDOWN, from, MK_RBUTTON);
        CPoint at = from;
        for (int i = 0; i < steps; ++i) {
            at += by;
            Mouse(WM_MOUSEMOVE, at, MK_RBUTTON);
        }
        // The release comes at the last point reached.
        Mouse(WM_RBUTTONUP, at);
    }
};

TEST_F(ViewPanTest, DraggingLeftStopsAtTheRightCanvasEdge) {
    RightDrag(CPoint(150, 75), CPoint(-30, 0), 5); // 150 asked, 150 possible
    // The viewport moves against the drag: five moves of -30 shift it right by 150.
    EXPECT_EQ(m_view.GetViewport(), CRect(150, 0, 150 + kWidth, kHeight));
    RightDrag(CPoint(150, 75), CPoint(-30, 0), 3); // 90 asked, 50 left
    // A canvas 400 wide and a view 200 wide leave 200 as the largest left edge.
    EXPECT_EQ(m_view.GetViewport(), CRect(kWidth, 0, 2 * kWidth, kHeight));
    EXPECT_EQ(g_log.views.back(), m_view.GetViewport());
}

TEST_F(ViewPanTest, DraggingBackStopsAtTheTopLeftCorner) {
    RightDrag(CPoint(150, 140), CPoint(-40, -40), 3);
    // Three moves of (-40, -40) give (120, 120), within the largest origin of (200, 150).
    EXPECT_EQ(m_view.GetViewport(), CRect(120, 120, 120 + kWidth, 120 + kHeight));
    RightDrag(CPoint(10, 10), CPoint(50, 40), 3);
    // (120 - 150, 120 - 120) would be (-30, 0), so it is clamped to the corner.
    EXPECT_EQ(m_view.GetViewport(), CRect(0, 0, kWidth, kHeight));
}

TEST_F(ViewPanTest, RightButtonIsNotCapturedAndPansUntilReleasedOverTheView) {
    Mouse(WM_RBUTTONDOWN, CPoint(150, 75), MK_RBUTTON);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // Released over the parent: the view never hears of it.
    ASSERT_TRUE(QtTestInput::SendMouse(&m_parent, WM_RBUTTONUP, CPoint(400, 300)));
    Mouse(WM_MOUSEMOVE, CPoint(130, 65));
    // With no release seen, a move without the button flag still pans, by (150 - 130, 75 - 65) =
    // (20, 10).
    EXPECT_EQ(m_view.GetViewport().TopLeft(), CPoint(20, 10));
    Mouse(WM_RBUTTONUP, CPoint(130, 65));
    Mouse(WM_MOUSEMOVE, CPoint(100, 40));
    // After the release over the view, moves no longer pan.
    EXPECT_EQ(m_view.GetViewport().TopLeft(), CPoint(20, 10));
}

TEST_F(ViewTest, PanningAtZoomOneMovesNothing) {
    SetUpView(false);
    const int nFrames = g_log.nFrames;
    Mouse(WM_RBUTTONDOWN, CPoint(150, 75), MK_RBUTTON);
    // Moves in both directions would pan, but at zoom 1 the canvas leaves no room.
    Mouse(WM_MOUSEMOVE, CPoint(100, 50), MK_RBUTTON);
    Mouse(WM_MOUSEMOVE, CPoint(180, 120), MK_RBUTTON);
    Mouse(WM_RBUTTONUP, CPoint(180, 120));
    EXPECT_EQ(m_view.GetViewport(), CRect(0, 0, kWidth, kHeight));
    EXPECT_EQ(g_log.nFrames, nFrames + 2); // each step still redraws
}
