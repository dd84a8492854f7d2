// Window lifecycle and state: creation, subclassing, parents and ids, visibility, style, focus,
// coordinates and destruction.
#include "RecordingWnd.h"
#include "platform/qt/QtTestInput.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Control id of the fixture's child, used to find it through the parent.
constexpr UINT kViewId = 1001;

// A top-level window with one static child that has no C++ object yet, as a dialog template
// makes its controls.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_parent.Create(nullptr, "parent", WS_POPUP | WS_VISIBLE,
                                    CRect(100, 120, 400, 320), nullptr, 0));
        // Created by handle only, so Child() gets a temporary CWnd from FromHandle rather than a
        // permanent object.
        m_hChild = CreateWindowEx(0, WC_STATIC, "", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, 30, 40,
                                  100, 60, m_parent.m_hWnd, kViewId);
        ASSERT_NE(m_hChild, nullptr);
    }
    CWnd& Child() const { return *CWnd::FromHandle(m_hChild); }

    CWnd m_parent;
    HWND m_hChild = nullptr;
};

class SubclassProbe : public RecordingWnd {
public:
    HWND m_hWndAtPreSubclass = nullptr;
    // Stores m_hWnd as it stands inside the hook; the test expects it to be attached already when
    // PreSubclassWindow runs.
    void PreSubclassWindow() override { m_hWndAtPreSubclass = m_hWnd; }
};

class NcDestroyProbe : public RecordingWnd {
public:
    int* m_pNcDestroyed = nullptr;
    // Counts calls through the pointer the test sets, so the pointer must be set before the window
    // is destroyed.
    void PostNcDestroy() override { ++*m_pNcDestroyed; }
};

TEST_F(WindowTest, ChildKnowsItsParentIdAndClientRect) {
    EXPECT_EQ(Child().GetParent(), &m_parent);
    EXPECT_EQ(Child().GetDlgCtrlID(), static_cast<int>(kViewId));
    EXPECT_EQ(m_parent.GetDlgItem(kViewId)->m_hWnd, m_hChild);
    // GetDlgItem returns nullptr for an id that no child has.
    EXPECT_EQ(m_parent.GetDlgItem(4242), nullptr);
    CRect rc;
    Child().GetClientRect(&rc);
    // The client rect starts at 0,0 and has the child's 100x60 size, not its position in the
    // parent.
    EXPECT_EQ(rc, CRect(0, 0, 100, 60));
}

TEST_F(WindowTest, ScreenAndClientCoordinatesConvertBothWays) {
    CPoint pt(0, 0);
    Child().ClientToScreen(&pt);
    // The parent's origin 100,120 plus the child's offset 30,40 gives 130,160; the reverse
    // conversion takes 135,170 to 5,10.
    EXPECT_EQ(pt, CPoint(130, 160));
    CPoint screen(135, 170);
    Child().ScreenToClient(&screen);
    EXPECT_EQ(screen, CPoint(5, 10));
    CRect rcWindow;
    Child().GetWindowRect(&rcWindow);
    // The window rect is in screen coordinates: 130,160 plus the 100x60 size gives right 230 and
    // bottom 220.
    EXPECT_EQ(rcWindow, CRect(130, 160, 230, 220));
}

TEST_F(WindowTest, SubclassedWindowSendsItsMessagesToTheMember) {
    SubclassProbe probe;
    ASSERT_TRUE(probe.SubclassDlgItem(kViewId, &m_parent));
    EXPECT_EQ(probe.m_hWndAtPreSubclass, probe.m_hWnd);
    EXPECT_EQ(CWnd::FromHandle(probe.m_hWnd), &probe);
    // Sent through the object, the message reaches RecordingWnd's OnTimer, which logs id 12.
    probe.SendMessage(WM_TIMER, 12);
    ASSERT_EQ(probe.Count(WM_TIMER), 1);
    EXPECT_EQ(probe.Last(WM_TIMER)->nID, 12u);
    // UnsubclassWindow hands back the handle and clears both the permanent mapping and the
    // object's m_hWnd.
    EXPECT_EQ(probe.UnsubclassWindow(), m_hChild);
    EXPECT_EQ(CWnd::FromHandlePermanent(m_hChild), nullptr);
    EXPECT_EQ(probe.m_hWnd, nullptr);
}

TEST_F(WindowTest, WindowCreatedWithoutObjectIsSubclassedByHandle) {
    HWND hWnd =
        CreateWindowEx(0, WC_STATIC, "", WS_CHILD | SS_BLACKRECT, 0, 0, 20, 20, m_parent.m_hWnd, 7);
    ASSERT_NE(hWnd, nullptr);
    CWnd* pTemporary = CWnd::FromHandle(hWnd);
    ASSERT_NE(pTemporary, nullptr);
    // FromHandle made a temporary wrapper, but no permanent object is bound to the handle yet.
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
    SubclassProbe probe;
    ASSERT_TRUE(probe.SubclassWindow(hWnd));
    // After subclassing, a lookup by id returns the permanent object, not a temporary one.
    EXPECT_EQ(m_parent.GetDlgItem(7), &probe);
    ::SendMessage(hWnd, WM_TIMER, 3);
    // The send by raw handle above reached the subclassing object's handler, so one WM_TIMER is
    // logged.
    EXPECT_EQ(probe.Count(WM_TIMER), 1);
}

TEST_F(WindowTest, SubclassingFailsForBoundMissingOrOwnWindow) {
    SubclassProbe first;
    ASSERT_TRUE(first.SubclassDlgItem(kViewId, &m_parent));
    SubclassProbe second;
    EXPECT_FALSE(second.SubclassDlgItem(kViewId, &m_parent)); // already bound
    EXPECT_FALSE(second.SubclassDlgItem(999, &m_parent));     // no such control
    EXPECT_FALSE(first.SubclassWindow(m_parent.m_hWnd));      // this object has a window
    // Detaches the child before first is destroyed at the end of the test.
    first.UnsubclassWindow();
}

TEST_F(WindowTest, VisibleOnlyWhenAllParentsAreShown) {
    EXPECT_TRUE(Child().IsWindowVisible());
    // ShowWindow returns the previous visibility: TRUE when hiding a shown window and FALSE when
    // showing a hidden one.
    EXPECT_TRUE(m_parent.ShowWindow(SW_HIDE));
    EXPECT_FALSE(Child().IsWindowVisible());
    // Hiding the parent leaves the child's own WS_VISIBLE bit set; only IsWindowVisible takes the
    // parents into account.
    EXPECT_TRUE((Child().GetStyle() & WS_VISIBLE) != 0);
    EXPECT_FALSE(m_parent.ShowWindow(SW_SHOW));
    EXPECT_TRUE(Child().IsWindowVisible());
    Child().ShowWindow(SW_HIDE);
    EXPECT_FALSE(Child().IsWindowVisible());
}

TEST_F(WindowTest, ShowWindowSendsWmShowWindowOnlyOnChange) {
    RecordingWnd top;
    // Created without WS_VISIBLE, so the first SW_SHOW is a change and the second is not.
    ASSERT_TRUE(top.Create(nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr));
    top.ShowWindow(SW_SHOW);
    top.ShowWindow(SW_SHOW);
    top.ShowWindow(SW_HIDE);
    // Show and then hide make two messages, and the repeated SW_SHOW makes none; nFlags holds
    // bShow.
    ASSERT_EQ(top.Count(WM_SHOWWINDOW), 2);
    EXPECT_EQ(top.m_messages[0].nFlags, static_cast<UINT>(TRUE));
    EXPECT_EQ(top.Last(WM_SHOWWINDOW)->nFlags, static_cast<UINT>(FALSE));
}

TEST_F(WindowTest, ModifyStyleAddsNotifyOnce) {
    EXPECT_EQ(Child().GetStyle() & SS_NOTIFY, 0u);
    // Returns TRUE when the style changed; the repeat below changes nothing and returns FALSE.
    EXPECT_TRUE(Child().ModifyStyle(0, SS_NOTIFY));
    EXPECT_NE(Child().GetStyle() & SS_NOTIFY, 0u);
    // Adding the flag leaves the static type bits at SS_BLACKRECT.
    EXPECT_EQ(Child().GetStyle() & SS_TYPEMASK, SS_BLACKRECT);
    EXPECT_FALSE(Child().ModifyStyle(0, SS_NOTIFY));
}

TEST_F(WindowTest, SetFocusReturnsThePreviousFocusWindow) {
    m_parent.SetFocus();
    // The parent had the focus, so SetFocus on the child returns the parent's object.
    EXPECT_EQ(Child().SetFocus(), &m_parent);
    EXPECT_EQ(CWnd::GetFocus()->m_hWnd, m_hChild);
}

TEST_F(WindowTest, DestroyingTheParentDetachesEveryChildObject) {
    int nNcDestroyed = 0;
    NcDestroyProbe probe;
    probe.m_pNcDestroyed = &nNcDestroyed;
    ASSERT_TRUE(probe.SubclassDlgItem(kViewId, &m_parent));
    // Destroying the parent also destroys the child and detaches its C++ object.
    EXPECT_TRUE(m_parent.DestroyWindow());
    EXPECT_EQ(m_parent.m_hWnd, nullptr);
    EXPECT_EQ(probe.m_hWnd, nullptr);
    EXPECT_FALSE(IsWindow(m_hChild));
    // A destroyed handle has no wrapper at all, not even a temporary one.
    EXPECT_EQ(CWnd::FromHandle(m_hChild), nullptr);
    EXPECT_EQ(probe.Count(WM_DESTROY), 1);
    // PostNcDestroy ran once for the destroyed child.
    EXPECT_EQ(nNcDestroyed, 1);
    // A window object whose handle is already gone cannot be destroyed again.
    EXPECT_FALSE(m_parent.DestroyWindow());
}

TEST_F(WindowTest, CloseMessageDestroysByDefault) {
    // No class here handles WM_CLOSE, so the default processing destroys the window along with its
    // child.
    m_parent.SendMessage(WM_CLOSE);
    EXPECT_EQ(m_parent.m_hWnd, nullptr);
    EXPECT_FALSE(IsWindow(m_hChild));
}

TEST_F(WindowTest, HandlerMayDestroyItsOwnWindow) {
    RecordingWnd victim;
    ASSERT_TRUE(victim.Create(nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &m_parent, 5));
    // The hook runs inside OnTimer before RecordingWnd forwards to CStatic's handler, so that
    // forwarded call comes after the destruction.
    victim.m_onMessage = [&victim](UINT message) {
        if (message == WM_TIMER) victim.DestroyWindow();
    };
    victim.SendMessage(WM_TIMER, 1);
    EXPECT_EQ(victim.m_hWnd, nullptr);
    // The destroyed child is no longer found under its parent.
    EXPECT_EQ(m_parent.GetDlgItem(5), nullptr);
}

TEST_F(WindowTest, CreationFailsForUnknownClassOrChildWithoutParent) {
    CWnd orphan;
    // A WS_CHILD window needs a parent.
    EXPECT_FALSE(orphan.Create(nullptr, "", WS_CHILD, CRect(0, 0, 5, 5), nullptr, 1));
    CWnd unknown;
    EXPECT_FALSE(unknown.Create("NoSuchClass", "", WS_POPUP, CRect(0, 0, 5, 5), nullptr, 0));
    // A failed Create leaves no handle behind.
    EXPECT_EQ(unknown.m_hWnd, nullptr);
    CStatic twice;
    ASSERT_TRUE(twice.Create("", WS_CHILD, CRect(0, 0, 5, 5), &m_parent, 2));
    EXPECT_FALSE(twice.Create("", WS_CHILD, CRect(0, 0, 5, 5), &m_parent, 3)); // has a window
}

// Top-level windows: the client size is always the one asked for and the frame stays inside
// the screen's available area. A window already on the screen tells how large frames are, as
// in a session where the window manager has framed one window.
class TopLevelPlacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The screen's available area, the bound every frame is checked against.
        m_area = QtTestInput::AvailableScreenRect();
        ASSERT_FALSE(m_area.IsRectEmpty());
        // m_framed is on the screen before any tested window is created, so frame sizes are
        // already known.
        ASSERT_TRUE(m_framed.Create(nullptr, "framed", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                    CRect(10, 10, 110, 60), nullptr, 0));
    }
    // Creates the window at rect and returns its frame.
    CRect CreateAt(const CRect& rect) {
        EXPECT_TRUE(
            m_window.Create(nullptr, "top", WS_POPUP | WS_CAPTION | WS_VISIBLE, rect, nullptr, 0));
        // Checks the client size against the requested size; the returned rect is the frame
        // reported by QtTestInput::WindowFrame, not the client rect.
        return Frame(rect.Size());
    }
    // The window's frame, once its client size is checked against size.
    CRect Frame(CSize size) {
        CRect rcClient;
        m_window.GetClientRect(&rcClient);
        // The client area has exactly the requested size, whatever the frame adds around it.
        EXPECT_EQ(rcClient, CRect(CPoint(0, 0), size));
        CRect rcFrame;
        EXPECT_TRUE(QtTestInput::WindowFrame(&m_window, &rcFrame));
        EXPECT_GE(rcFrame.left, m_area.left);
        EXPECT_GE(rcFrame.top, m_area.top);
        return rcFrame;
    }

    CRect m_area;
    CWnd m_framed;
    CWnd m_window;
};

TEST_F(TopLevelPlacementTest, AWindowAskedForAtTheOriginIsCentred) {
    const CRect rcFrame = CreateAt(CRect(0, 0, 300, 200));
    // Centre points are compared within one pixel.
    EXPECT_NEAR(rcFrame.CenterPoint().x, m_area.CenterPoint().x, 1);
    EXPECT_NEAR(rcFrame.CenterPoint().y, m_area.CenterPoint().y, 1);
}

TEST_F(TopLevelPlacementTest, AWindowLargerThanTheScreenSitsAtItsCorner) {
    // The frame is wider and taller than the area, so it cannot fit; its top-left goes to the
    // area's top-left.
    const CRect rcFrame = CreateAt(CRect(0, 0, m_area.Width() + 200, m_area.Height() + 100));
    EXPECT_EQ(rcFrame.TopLeft(), m_area.TopLeft());
}

TEST_F(TopLevelPlacementTest, AWindowAskedForElsewhereHasItsFrameThere) {
    const CPoint place(m_area.left + 40, m_area.top + 30);
    // The frame, not the client area, is placed at the requested point.
    EXPECT_EQ(CreateAt(CRect(place, CSize(300, 200))).TopLeft(), place);
    // A move means a place too: even the origin is kept, not centred.
    m_window.MoveWindow(CRect(m_area.TopLeft(), CSize(200, 100)));
    EXPECT_EQ(Frame(CSize(200, 100)).TopLeft(), m_area.TopLeft());
}

TEST_F(TopLevelPlacementTest, AWindowCrossingAnEdgeIsPulledInside) {
    CRect rcFrame = CreateAt(CRect(CPoint(m_area.right - 100, m_area.top - 50), CSize(300, 200)));
    // The request sticks out 200 to the right and 50 above; the frame is shifted so that its right
    // and top edges meet the area's.
    EXPECT_EQ(rcFrame.right, m_area.right);
    EXPECT_EQ(rcFrame.top, m_area.top);
    m_window.MoveWindow(CRect(CPoint(m_area.left - 30, m_area.bottom - 20), CSize(200, 100)));
    rcFrame = Frame(CSize(200, 100));
    // This move sticks out 30 to the left and 80 below; the left and bottom edges are pulled onto
    // the area's.
    EXPECT_EQ(rcFrame.left, m_area.left);
    EXPECT_EQ(rcFrame.bottom, m_area.bottom);
}

} // namespace
