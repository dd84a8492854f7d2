// The paint pipeline on a real window: render, the copy to the screen, the redraw timer, the
// callbacks, and the view's safety before its first layout and without a size.
#include "ViewFixture.h"

#include "platform/MessageBox.h"

#include <stdexcept>

namespace {
// Paints the whole viewport in the colour of the third brush it is handed.
void FillWithThirdBrush(CDC* pDC, CPen*, CPen*, CBrush*, CBrush*, CBrush* pBrush3, CRect rcView) {
    ++g_log.nFrames;
    g_log.bPainted = true;
    pDC->FillRect(rcView, pBrush3);
}

int g_nThrows = 0;
bool g_bThrown = false; // set by every throw; the test clears it and waits for it
void ThrowingPaint(CDC*, CPen*, CPen*, CBrush*, CBrush*, CBrush*, CRect) {
    ++g_nThrows;
    g_bThrown = true;
    throw std::runtime_error("paint failed");
}
} // namespace

TEST_F(ViewTest, RefreshDrawsTheCanvasInsideTheBorder) {
    SetUpView(false);
    m_view.SetCallbacks(0, FillWithThirdBrush, nullptr, nullptr, nullptr);
    m_view.SetDirty();
    m_view.Refresh();
    EXPECT_FALSE(m_view.IsDirty());
    EXPECT_EQ(ScreenPixel(1, 1), RGB(0, 0, 255)); // interactive: the blue brush
    EXPECT_EQ(ScreenPixel(kWidth - 2, kHeight - 2), RGB(0, 0, 255));
    // The outermost row and column on each side keep the control's own black.
    for (int x = 0; x < kWidth; ++x) {
        EXPECT_EQ(ScreenPixel(x, 0), RGB(0, 0, 0)) << x;
        EXPECT_EQ(ScreenPixel(x, kHeight - 1), RGB(0, 0, 0)) << x;
    }
    for (int y = 0; y < kHeight; ++y) {
        EXPECT_EQ(ScreenPixel(0, y), RGB(0, 0, 0)) << y;
        EXPECT_EQ(ScreenPixel(kWidth - 1, y), RGB(0, 0, 0)) << y;
    }
}

TEST_F(ViewTest, RenderFillsTheBackgroundWithoutACallback) {
    m_view.UpdateCanvas();
    m_view.Refresh();
    EXPECT_EQ(ScreenPixel(kWidth / 2, kHeight / 2), kBack);
}

TEST_F(ViewTest, NonInteractivePaintGetsTheBackgroundBrush) {
    m_view.SetPhysicalSize(130.0, 220.0, false);
    m_view.UpdateCanvas();
    m_view.SetCallbacks(0, FillWithThirdBrush, nullptr, nullptr, nullptr);
    m_view.Refresh();
    EXPECT_EQ(ScreenPixel(kWidth / 2, kHeight / 2), kBack);
    EXPECT_EQ(g_log.nFrames, 1);
}

TEST_F(ViewTest, CleanRefreshCopiesNothing) {
    SetUpView(false);
    const int nFrames = g_log.nFrames;
    m_view.Refresh();
    EXPECT_EQ(g_log.nFrames, nFrames);
}

TEST_F(ViewTest, SetCallbacksAddsNotifyAndTakesTheFocus) {
    SetUpView(false);
    EXPECT_NE(m_view.GetStyle() & SS_NOTIFY, 0u);
    EXPECT_EQ(m_view.GetStyle() & SS_TYPEMASK, SS_BLACKRECT);
    EXPECT_EQ(CWnd::GetFocus(), &m_view);
}

TEST_F(ViewTest, TimerCoalescesChangesIntoOneFramePerTick) {
    SetUpView(false, 42);
    EXPECT_EQ(g_log.nFrames, 0); // with a timer, Refresh leaves the drawing to it
    for (int i = 0; i < 20; ++i)
        m_view.SetDirty();
    ASSERT_TRUE(WaitForPaint());
    PumpEvents(10);
    EXPECT_EQ(g_log.nFrames, 1);
    PumpEvents(200); // clean ticks render nothing
    EXPECT_EQ(g_log.nFrames, 1);
    for (int i = 0; i < 20; ++i) {
        m_view.SetDirty();
        m_view.Refresh();
    }
    EXPECT_EQ(g_log.nFrames, 1);
    ASSERT_TRUE(WaitForPaint());
    PumpEvents(200);
    EXPECT_EQ(g_log.nFrames, 2);
}

TEST_F(ViewTest, SecondSetCallbacksKeepsTheFirstTimer) {
    SetUpView(false, 42);
    m_view.SetCallbacks(43, FillWithThirdBrush, nullptr, nullptr, nullptr);
    m_view.KillTimer(42);
    PumpEvents(200); // timer 43 was never started, and 42 is stopped
    EXPECT_EQ(g_log.nFrames, 0);
    m_view.Refresh(); // still a timer view
    EXPECT_EQ(g_log.nFrames, 0);
    m_view.SetTimer(42, 50, nullptr);
    ASSERT_TRUE(WaitForPaint());
    EXPECT_EQ(g_log.nFrames, 1);
    EXPECT_EQ(ScreenPixel(kWidth / 2, kHeight / 2), RGB(0, 0, 255)); // the new callback drew
}

TEST_F(ViewTest, SetCallbacksWithoutTimerOnlyReplacesTheCallbacks) {
    SetUpView(false, 42);
    m_view.SetCallbacks(0, nullptr, nullptr, nullptr, nullptr);
    PumpEvents(200);
    EXPECT_EQ(g_log.nFrames, 0); // the timer drew, without a callback
    EXPECT_FALSE(m_view.IsDirty());
}

TEST_F(ViewTest, TimerWaitsWhileTheViewIsHidden) {
    SetUpView(false, 42);
    m_view.ShowWindow(SW_HIDE);
    PumpEvents(200);
    EXPECT_EQ(g_log.nFrames, 0);
    EXPECT_TRUE(m_view.IsDirty());
    m_view.ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitForPaint());
    EXPECT_EQ(g_log.nFrames, 1);
}

// A paint callback that throws costs that frame only: the view keeps its timer, does not retry
// the failed frame on every tick (one message, not a stream of them) and draws the next change.
TEST_F(ViewTest, TimerSurvivesAThrowingPaintCallback) {
    std::vector<CString> shown;
    struct RestorePresenter {
        MessageBoxPresenter previous;
        ~RestorePresenter() { SetMessageBoxPresenter(previous); }
    } restore{SetMessageBoxPresenter([&](const CString& text, UINT) {
        shown.push_back(text);
        return IDOK;
    })};
    g_nThrows = 0;
    g_bThrown = false;
    m_view.UpdateCanvas();
    m_view.SetCallbacks(42, ThrowingPaint, nullptr, nullptr, nullptr);
    ASSERT_TRUE(PumpEventsUntil(g_bThrown, 1000));
    PumpEvents(200);
    EXPECT_EQ(g_nThrows, 1);
    g_bThrown = false;
    m_view.SetDirty();
    EXPECT_TRUE(PumpEventsUntil(g_bThrown, 1000));
    PumpEvents(20);
    EXPECT_EQ(g_nThrows, 2);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], CString("paint failed"));
}

TEST_F(ViewTest, CallsBeforeTheFirstLayoutDoNothing) {
    m_view.SetCallbacks(42, RecordPaint, nullptr, nullptr, nullptr);
    m_view.SetDirty();
    m_view.Refresh();
    m_view.ShowImage(cv::Mat(4, 4, CV_8UC1, cv::Scalar(255)));
    m_view.ShowImage(CRect(0, 0, 8, 8), cv::Mat(4, 4, CV_8UC1, cv::Scalar(255)));
    PumpEvents(150);
    EXPECT_EQ(g_log.nFrames, 0);
    EXPECT_TRUE(m_view.IsDirty());
    EXPECT_EQ(m_view.GetViewDC(), nullptr);
    m_view.UpdateCanvas(); // the pending frame comes with the next tick
    ASSERT_TRUE(WaitForPaint());
    EXPECT_EQ(g_log.nFrames, 1);
    EXPECT_FALSE(m_view.IsDirty());
}

TEST_F(ViewTest, ShowImageDrawsAtOnceIgnoringTheMark) {
    SetUpView(false);
    const cv::Mat image(40, 60, CV_8UC3, cv::Scalar(10, 20, 30));
    m_view.ShowImage(image);
    EXPECT_EQ(ScreenPixel(30, 20), RGB(30, 20, 10));
    EXPECT_EQ(ScreenPixel(70, 20), kBack);
    EXPECT_FALSE(m_view.IsDirty());
    m_view.SetDirty();
    m_view.ShowImage(CRect(100, 100, 110, 110), image);
    EXPECT_EQ(ScreenPixel(105, 105), RGB(30, 20, 10));
}

TEST_F(ViewTest, WindowDCIsGivenBackWhenTheControlIsDestroyed) {
    SetUpView(false);
    ASSERT_NE(m_view.GetViewDC(), nullptr);
    m_view.DestroyWindow();
    EXPECT_EQ(m_view.GetViewDC(), nullptr);
    m_view.SetDirty();
    m_view.Refresh();
    m_view.UpdateCanvas();
    EXPECT_EQ(m_view.GetViewDC(), nullptr);
}

// A control without width or height lays out, draws and zooms without arithmetic on nothing,
// and a later layout at a real size works from there.
TEST_F(ViewTest, ZeroSizeControlIsSafe) {
    ASSERT_TRUE(MakeControl(1003, CRect(300, 20, 300, 20)));
    PlatformUI empty;
    ASSERT_TRUE(empty.SubclassDlgItem(1003, &m_parent));
    empty.EnableZoom(true);
    empty.UpdateCanvas();
    empty.SetCallbacks(0, RecordPaint, RecordSelect, nullptr, nullptr);
    empty.SetDirty();
    empty.Refresh();
    EXPECT_EQ(empty.GetViewport(), CRect(0, 0, 0, 0));
    CPoint screen(0, 0);
    empty.ClientToScreen(&screen);
    QtTestInput::SetCursorPos(screen);
    ASSERT_TRUE(QtTestInput::SendWheel(&empty, 120, screen));

    empty.MoveWindow(300, 20, 100, 80);
    screen = CPoint(40, 30);
    empty.ClientToScreen(&screen);
    QtTestInput::SetCursorPos(screen);
    ASSERT_TRUE(QtTestInput::SendWheel(&empty, 120, screen));
    EXPECT_DOUBLE_EQ(empty.GetZoom(), 1.21);
    EXPECT_EQ(empty.GetCanvasSize(), CSize(121, 96));
    const CRect rcView = empty.GetViewport();
    EXPECT_EQ(rcView.Size(), CSize(100, 80));
    EXPECT_GE(rcView.left, 0);
    EXPECT_GE(rcView.top, 0);
    EXPECT_LE(rcView.right, 121);
    EXPECT_LE(rcView.bottom, 96);
    EXPECT_EQ(empty.GetViewDC()->GetPixel(50, 40), kBack);
    empty.DestroyWindow();
}

// A timer asked for before the control has a window cannot run; the view then draws on demand.
TEST_F(ViewTest, TimerThatCannotStartLeavesTheViewDrawingOnDemand) {
    PlatformUI detached;
    detached.SetCallbacks(42, RecordPaint, nullptr, nullptr, nullptr);
    ASSERT_TRUE(MakeControl(1004, CRect(250, 20, 350, 100)));
    ASSERT_TRUE(detached.SubclassDlgItem(1004, &m_parent));
    detached.UpdateCanvas();
    detached.Refresh();
    EXPECT_EQ(g_log.nFrames, 1);
    detached.DestroyWindow();
}
