// Left-button selection: the rubber band, the reported rectangle, the click box, capture.
#include "ViewFixture.h"

TEST_F(ViewTest, DragReportsTheRectangleOfPressAndLastMove) {
    SetUpView(false);
    Mouse(WM_LBUTTONDOWN, CPoint(50, 40), MK_LBUTTON);
    // The press takes the mouse capture, so moves outside the view still reach it.
    EXPECT_EQ(CWnd::GetCapture(), &m_view);
    Mouse(WM_MOUSEMOVE, CPoint(35, 60), MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, CPoint(20, 90), MK_LBUTTON);
    // The press (50, 40) and the last move (20, 90) give, once ordered, left 20, top 40, right 50,
    // bottom 90; the move at (35, 60) in between plays no part.
    EXPECT_EQ(m_view.GetSelection(), CRect(20, 40, 50, 90));
    Mouse(WM_LBUTTONUP, CPoint(70, 10)); // the release position is not used
    ASSERT_EQ(g_log.selections.size(), 1u);
    EXPECT_EQ(g_log.selections[0].rect, CRect(20, 40, 50, 90));
    EXPECT_FALSE(g_log.selections[0].bControlKey);
    EXPECT_FALSE(g_log.selections[0].bSingleClick);
    // Releasing the button gives the capture back.
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_TRUE(m_view.IsDirty()); // the rubber band goes with the owner's next refresh
}

TEST_F(ViewTest, RubberBandIsADashedMagentaOutline) {
    SetUpView(false);
    Mouse(WM_LBUTTONDOWN, CPoint(20, 30), MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, CPoint(120, 100), MK_LBUTTON);
    int nMagenta = 0, nOther = 0;
    // The top edge at y 30 is sampled from x 20 to 119; a dashed pen leaves gaps showing other
    // pixels, so both counts must pass 10.
    for (int x = 20; x < 120; ++x)
        (ScreenPixel(x, 30) == RGB(255, 0, 255) ? nMagenta : nOther)++;
    EXPECT_GT(nMagenta, 10);
    EXPECT_GT(nOther, 10);
    EXPECT_EQ(ScreenPixel(70, 65), kBack); // outline only
    Mouse(WM_LBUTTONUP, CPoint(120, 100));
    m_view.Refresh();
    // Once the selection is over, the next frame no longer draws the rubber band, and its corner
    // shows the background again.
    EXPECT_EQ(ScreenPixel(20, 30), kBack);
}

TEST_F(ViewTest, DragWithControlHeldReportsTheControlKey) {
    SetUpView(false);
    Mouse(WM_LBUTTONDOWN, CPoint(50, 40), MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, CPoint(60, 45), MK_LBUTTON);
    // Control goes down only after the drag has started, and it is still reported at the release.
    ASSERT_TRUE(QtTestInput::SendKey(VK_CONTROL, true));
    Mouse(WM_LBUTTONUP, CPoint(60, 45), MK_CONTROL);
    ASSERT_TRUE(QtTestInput::SendKey(VK_CONTROL, false));
    ASSERT_EQ(g_log.selections.size(), 1u);
    EXPECT_TRUE(g_log.selections[0].bControlKey);
}

TEST_F(ViewTest, ClickReportsATenByTenBoxWithoutTheControlKey) {
    SetUpView(false);
    ASSERT_TRUE(QtTestInput::SendKey(VK_CONTROL, true));
    Mouse(WM_LBUTTONDOWN, CPoint(50, 40), MK_LBUTTON | MK_CONTROL);
    Mouse(WM_LBUTTONUP, CPoint(50, 40), MK_CONTROL);
    ASSERT_TRUE(QtTestInput::SendKey(VK_CONTROL, false));
    ASSERT_EQ(g_log.selections.size(), 1u);
    // A click gives a box of ten by ten centred on it: (50, 40) gives 45..55 by 35..45.
    EXPECT_EQ(g_log.selections[0].rect, CRect(45, 35, 55, 45));
    // Even with Control held, a single click reports no control key.
    EXPECT_FALSE(g_log.selections[0].bControlKey);
    EXPECT_TRUE(g_log.selections[0].bSingleClick);
}

TEST_F(ViewTest, SelectionIsInCanvasPixelsWhenPanned) {
    // Same set-up as the pan fixture, where the viewport then starts at (0, 0) on a canvas of 400
    // x 300.
    QtTestInput::SetCursorPos(Outside());
    m_view.SetZoom(2.0);
    SetUpView(true);
    Mouse(WM_RBUTTONDOWN, CPoint(150, 100), MK_RBUTTON);
    Mouse(WM_MOUSEMOVE, CPoint(120, 80), MK_RBUTTON);
    Mouse(WM_RBUTTONUP, CPoint(120, 80));
    // A right drag by (-30, -20) moves the viewport by (30, 20).
    ASSERT_EQ(m_view.GetViewport().TopLeft(), CPoint(30, 20));
    Mouse(WM_LBUTTONDOWN, CPoint(50, 40), MK_LBUTTON);
    Mouse(WM_LBUTTONUP, CPoint(50, 40));
    ASSERT_EQ(g_log.selections.size(), 1u);
    // The click at client (50, 40) lies at canvas (80, 60), so its box is 75..85 by 55..65.
    EXPECT_EQ(g_log.selections[0].rect, CRect(75, 55, 85, 65));
}

// A button pressed elsewhere and released over the view is no click on the view.
TEST_F(ViewTest, ReleaseWithoutPressReportsNothing) {
    SetUpView(false);
    Mouse(WM_LBUTTONDOWN, CPoint(50, 40), MK_LBUTTON);
    Mouse(WM_LBUTTONUP, CPoint(50, 40));
    // A second release with no press before it is ignored, and the last selection stays.
    Mouse(WM_LBUTTONUP, CPoint(120, 90));
    EXPECT_EQ(g_log.selections.size(), 1u);
    EXPECT_EQ(m_view.GetSelection(), CRect(45, 35, 55, 45));
}

TEST_F(ViewTest, MovesWhileLeftIsDownSelectEvenWithTheRightButtonDown) {
    QtTestInput::SetCursorPos(Outside());
    m_view.SetZoom(2.0);
    SetUpView(true);
    Mouse(WM_RBUTTONDOWN, CPoint(150, 100), MK_RBUTTON);
    Mouse(WM_LBUTTONDOWN, CPoint(140, 90), MK_RBUTTON | MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, CPoint(100, 60), MK_RBUTTON | MK_LBUTTON);
    // While the left button is down, the right button does not pan.
    EXPECT_EQ(m_view.GetViewport().TopLeft(), CPoint(0, 0));
    // At viewport origin (0, 0) the client points (140, 90) and (100, 60) are also canvas points.
    EXPECT_EQ(m_view.GetSelection(), CRect(100, 60, 140, 90));
    Mouse(WM_LBUTTONUP, CPoint(100, 60), MK_RBUTTON);
    Mouse(WM_RBUTTONUP, CPoint(100, 60));
}

TEST_F(ViewTest, NonInteractiveViewSwallowsTheMouse) {
    m_view.SetPhysicalSize(130.0, 220.0, false);
    SetUpView(true);
    const int nFrames = g_log.nFrames;
    Mouse(WM_LBUTTONDOWN, CPoint(50, 40), MK_LBUTTON);
    // Without interaction, the press takes no capture.
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    Mouse(WM_MOUSEMOVE, CPoint(20, 90), MK_LBUTTON);
    Mouse(WM_LBUTTONUP, CPoint(20, 90));
    WheelAt(CPoint(60, 50), 120);
    // Nothing from the presses, moves or wheel arrived: no selection, no zoom, and no frame drawn.
    EXPECT_TRUE(g_log.selections.empty());
    EXPECT_EQ(m_view.GetZoom(), 1.0);
    EXPECT_EQ(g_log.nFrames, nFrames);
}
