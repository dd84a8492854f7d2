// Real Qt input turned into window messages: client positions and key flags, routing to the
// window under the mouse or to the captor, the wheel to the focus window, the cursor position,
// the control key state, and exceptions from input handlers.
#include "RecordingWnd.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtTestInput.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A shown top-level window at (200, 100) with two recording children side by side.
class InputTest : public ::testing::Test {
protected:
    // The top window sits at screen (200, 100). In its client area the left child covers 10..110
    // and the right child 150..250, both at y 20..120.
    void SetUp() override {
        ASSERT_TRUE(
            m_top.Create(nullptr, WS_POPUP | WS_VISIBLE, CRect(200, 100, 500, 300), nullptr));
        ASSERT_TRUE(m_left.Create(nullptr, WS_CHILD | WS_VISIBLE | SS_BLACKRECT,
                                  CRect(10, 20, 110, 120), &m_top, 1));
        ASSERT_TRUE(m_right.Create(nullptr, WS_CHILD | WS_VISIBLE | SS_BLACKRECT,
                                   CRect(150, 20, 250, 120), &m_top, 2));
        // Events are pumped before m_top's record is cleared, so messages from creating and
        // showing the windows count in no test.
        PumpEvents(1);
        m_top.m_messages.clear();
    }
    // Capture is released even when a test stops early, so no captor carries over into the next
    // test.
    void TearDown() override { ReleaseCapture(); }

    RecordingWnd m_top;
    RecordingWnd m_left;
    RecordingWnd m_right;
};

struct MouseCase {
    const char* name;
    UINT message;
    UINT flags;
    // A down message adds its own button to the flags it was sent with, and an up message removes
    // its button.
    UINT expectedFlags;
};

class MouseMessageTest : public InputTest, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(MouseMessageTest, ArrivesWithClientPositionAndKeyFlags) {
    const MouseCase& c = GetParam();
    // The point is in m_left's client coordinates and must arrive unchanged, with nothing going to
    // the right child.
    ASSERT_TRUE(QtTestInput::SendMouse(&m_left, c.message, CPoint(7, 9), c.flags));
    const RecordedMessage* pRec = m_left.Last(c.message);
    ASSERT_NE(pRec, nullptr);
    EXPECT_EQ(pRec->point, CPoint(7, 9));
    EXPECT_EQ(pRec->nFlags, c.expectedFlags);
    EXPECT_EQ(m_right.m_messages.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, MouseMessageTest,
    ::testing::Values(MouseCase{"LeftDown", WM_LBUTTONDOWN, 0, MK_LBUTTON},
                      MouseCase{"LeftDownWithControl", WM_LBUTTONDOWN, MK_CONTROL,
                                MK_LBUTTON | MK_CONTROL},
                      MouseCase{"LeftUp", WM_LBUTTONUP, MK_LBUTTON, 0},
                      MouseCase{"RightDown", WM_RBUTTONDOWN, MK_SHIFT, MK_RBUTTON | MK_SHIFT},
                      MouseCase{"RightUp", WM_RBUTTONUP, MK_RBUTTON, 0},
                      MouseCase{"MiddleDown", WM_MBUTTONDOWN, 0, MK_MBUTTON},
                      MouseCase{"MoveWithRightHeld", WM_MOUSEMOVE, MK_RBUTTON, MK_RBUTTON}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, MoveOutsideTheWindowGoesToTheWindowUnderTheMouse) {
    // 150 - 10 = 140 pixels right of the left child's origin lies inside the right child.
    ASSERT_TRUE(QtTestInput::SendMouse(&m_left, WM_MOUSEMOVE, CPoint(145, 5)));
    // (145, 5) in m_left is (155, 25) in the top window, inside the right child at (5, 5).
    EXPECT_EQ(m_left.Count(WM_MOUSEMOVE), 0);
    ASSERT_EQ(m_right.Count(WM_MOUSEMOVE), 1);
    EXPECT_EQ(m_right.Last(WM_MOUSEMOVE)->point, CPoint(5, 5));
}

TEST_F(InputTest, ReleaseOutsideEveryWindowIsLostWithoutCapture) {
    ASSERT_TRUE(QtTestInput::SendMouse(&m_left, WM_RBUTTONDOWN, CPoint(5, 5)));
    // The left child's origin is screen (210, 120), so (-500, -500) falls outside the top window
    // too, and no window gets the release.
    ASSERT_TRUE(QtTestInput::SendMouse(&m_left, WM_RBUTTONUP, CPoint(-500, -500), MK_RBUTTON));
    EXPECT_EQ(m_left.Count(WM_RBUTTONDOWN), 1);
    EXPECT_EQ(m_left.Count(WM_RBUTTONUP), 0);
    EXPECT_EQ(m_top.Count(WM_RBUTTONUP), 0);
}

TEST_F(InputTest, CaptorGetsEveryMouseMessageInItsOwnCoordinates) {
    // SetCapture returns the previous captor, and there is none yet.
    EXPECT_EQ(m_left.SetCapture(), nullptr);
    EXPECT_EQ(CWnd::GetCapture(), &m_left);
    ASSERT_TRUE(QtTestInput::SendMouse(&m_right, WM_MOUSEMOVE, CPoint(5, 5), MK_LBUTTON));
    ASSERT_TRUE(QtTestInput::SendMouse(&m_top, WM_LBUTTONUP, CPoint(-100, -50), MK_LBUTTON));
    EXPECT_EQ(m_right.Count(WM_MOUSEMOVE), 0);
    ASSERT_EQ(m_left.Count(WM_MOUSEMOVE), 1);
    // Right child (5, 5) is top (155, 25), which is m_left (145, 5). Top (-100, -50) likewise
    // becomes m_left (-110, -70).
    EXPECT_EQ(m_left.Last(WM_MOUSEMOVE)->point, CPoint(145, 5));
    ASSERT_EQ(m_left.Count(WM_LBUTTONUP), 1);
    EXPECT_EQ(m_left.Last(WM_LBUTTONUP)->point, CPoint(-110, -70));
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // Once capture is released, the move goes back to the window it was sent to.
    ASSERT_TRUE(QtTestInput::SendMouse(&m_right, WM_MOUSEMOVE, CPoint(6, 6)));
    EXPECT_EQ(m_right.Count(WM_MOUSEMOVE), 1);
}

TEST_F(InputTest, WheelGoesToTheFocusWindowWithScreenPosition) {
    m_left.SetFocus();
    const CPoint screen(200 + 150 + 3, 100 + 20 + 4); // over the right child
    // -240 is two wheel notches. The focus window gets it, not the window under the point, and the
    // point stays in screen coordinates.
    ASSERT_TRUE(QtTestInput::SendWheel(&m_right, -240, screen, MK_CONTROL));
    EXPECT_EQ(m_right.Count(WM_MOUSEWHEEL), 0);
    const RecordedMessage* pRec = m_left.Last(WM_MOUSEWHEEL);
    ASSERT_NE(pRec, nullptr);
    EXPECT_EQ(pRec->zDelta, -2 * WHEEL_DELTA);
    EXPECT_EQ(pRec->point, screen);
    EXPECT_EQ(pRec->nFlags, MK_CONTROL);
}

TEST_F(InputTest, UnhandledWheelGoesOnToTheParent) {
    // A plain CWnd at top client (0, 150) does not handle the wheel. Screen (205, 255) is top
    // client (5, 155), inside it.
    CWnd plain;
    ASSERT_TRUE(
        plain.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 150, 20, 170), &m_top, 3));
    plain.SetFocus();
    ASSERT_TRUE(QtTestInput::SendWheel(&plain, 120, CPoint(205, 255)));
    ASSERT_EQ(m_top.Count(WM_MOUSEWHEEL), 1);
    EXPECT_EQ(m_top.Last(WM_MOUSEWHEEL)->zDelta, WHEEL_DELTA);
}

TEST_F(InputTest, CursorPositionReadsBackInScreenCoordinates) {
    // Screen (260, 170) minus the left child's origin (210, 120) gives client (50, 50).
    QtTestInput::SetCursorPos(CPoint(260, 170));
    CPoint pt;
    ASSERT_TRUE(GetCursorPos(&pt));
    EXPECT_EQ(pt, CPoint(260, 170));
    m_left.ScreenToClient(&pt);
    EXPECT_EQ(pt, CPoint(50, 50));
    // Moving the cursor moves the mouse: the window under it hears of it.
    ASSERT_EQ(m_left.Count(WM_MOUSEMOVE), 1);
    EXPECT_EQ(m_left.Last(WM_MOUSEMOVE)->point, CPoint(50, 50));
}

TEST_F(InputTest, ControlKeyStateFollowsTheKeyboard) {
    m_left.SetFocus();
    // Bit 0x8000 is set while the key is down.
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL) & 0x8000, 0);
    ASSERT_TRUE(QtTestInput::SendKey(VK_CONTROL, true));
    EXPECT_NE(GetAsyncKeyState(VK_CONTROL) & 0x8000, 0);
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
    ASSERT_TRUE(QtTestInput::SendKey(VK_CONTROL, false));
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL) & 0x8000, 0);
}

TEST_F(InputTest, ExceptionFromAnInputHandlerIsShownAndInputGoesOn) {
    std::vector<std::string> shown;
    // The presenter records the text and answers IDOK instead of showing a box.
    MessageBoxPresenter previous = SetMessageBoxPresenter([&shown](const CString& text, UINT) {
        shown.push_back(text.str());
        return IDOK;
    });
    // Only the down message throws, so the up message afterwards shows whether input carries on.
    m_left.m_onMessage = [](UINT message) {
        if (message == WM_LBUTTONDOWN) throw std::runtime_error("click failed");
    };
    ASSERT_TRUE(QtTestInput::SendMouse(&m_left, WM_LBUTTONDOWN, CPoint(1, 1)));
    ASSERT_TRUE(QtTestInput::SendMouse(&m_left, WM_LBUTTONUP, CPoint(1, 1), MK_LBUTTON));
    // The previous presenter is restored so that later tests see it.
    SetMessageBoxPresenter(previous);
    EXPECT_EQ(shown, (std::vector<std::string>{"click failed"}));
    EXPECT_EQ(m_left.Count(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(m_left.Count(WM_LBUTTONUP), 1);
}

TEST_F(InputTest, HandlerDestroyingItsWindowDuringQtInputIsSafe) {
    // Destroying the top window takes its children with it, while m_left's handler is still
    // running.
    m_left.m_onMessage = [this](UINT message) {
        if (message == WM_LBUTTONDOWN) m_top.DestroyWindow();
    };
    ASSERT_TRUE(QtTestInput::SendMouse(&m_left, WM_LBUTTONDOWN, CPoint(1, 1)));
    EXPECT_EQ(m_left.m_hWnd, nullptr);
    // Once the window is gone, sending to it fails instead of delivering.
    EXPECT_FALSE(QtTestInput::SendMouse(&m_left, WM_LBUTTONUP, CPoint(1, 1)));
    // Any events still pending from the destruction are processed before teardown.
    PumpEvents(1);
}

} // namespace
