// Every kind of message-map entry unpacks its message into the handler's arguments.
#include "platform/window/CWnd.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// A message id above WM_USER, routed only through the ON_MESSAGE entry; its handler's return value
// comes back unchanged as the SendMessage result, 77 here.
constexpr UINT kAppMessage = WM_USER + 5;
// Command id matched by the ON_COMMAND entry; the Command case sends it in the low word of wParam
// with notification code 0 in the high word.
constexpr UINT kHelpCommand = 0xE146;

// Has one handler per map entry, and each writes a distinct text into m_last, so a case can tell
// which handler ran and with which unpacked arguments.
class AllEntriesWnd : public CWnd {
public:
    std::string m_last;

protected:
    void Note(std::string text) { m_last = std::move(text); }
    // Formats a point as x,y with signed values, so a sign-extended coordinate shows as, for
    // example, -3,9.
    static std::string At(CPoint pt) { return std::to_string(pt.x) + "," + std::to_string(pt.y); }
    afx_msg void OnPaint() { Note("paint"); }
    afx_msg void OnTimer(UINT_PTR nIDEvent) { Note("timer " + std::to_string(nIDEvent)); }
    afx_msg void OnLButtonDown(UINT nFlags, CPoint pt) {
        Note("ldown " + std::to_string(nFlags) + " " + At(pt));
    }
    afx_msg void OnLButtonUp(UINT, CPoint pt) { Note("lup " + At(pt)); }
    afx_msg void OnMButtonDown(UINT, CPoint pt) { Note("mdown " + At(pt)); }
    afx_msg void OnMButtonUp(UINT, CPoint pt) { Note("mup " + At(pt)); }
    afx_msg void OnRButtonDown(UINT, CPoint pt) { Note("rdown " + At(pt)); }
    afx_msg void OnRButtonUp(UINT, CPoint pt) { Note("rup " + At(pt)); }
    afx_msg void OnMouseMove(UINT, CPoint pt) { Note("move " + At(pt)); }
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
        Note("wheel " + std::to_string(nFlags) + " " + std::to_string(zDelta) + " " + At(pt));
        return TRUE;
    }
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus) {
        Note("show " + std::to_string(bShow) + " " + std::to_string(nStatus));
    }
    afx_msg HCURSOR OnQueryDragIcon() {
        Note("drag icon");
        // A distinct non-null handle value that the QueryDragIcon case expects back as the
        // SendMessage result 0x1234.
        return reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(0x1234));
    }
    afx_msg void OnSize(UINT nType, int cx, int cy) {
        Note("size " + std::to_string(nType) + " " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    afx_msg void OnClose() { Note("close"); }
    afx_msg LRESULT OnAppMessage(WPARAM wParam, LPARAM lParam) {
        Note("app " + std::to_string(wParam) + " " + std::to_string(lParam));
        return 77;
    }
    afx_msg void OnHelp() { Note("help"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(AllEntriesWnd, CWnd)
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MBUTTONDOWN()
ON_WM_MBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_SHOWWINDOW()
ON_WM_QUERYDRAGICON()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_MESSAGE(kAppMessage, &AllEntriesWnd::OnAppMessage)
ON_COMMAND(kHelpCommand, &AllEntriesWnd::OnHelp)
END_MESSAGE_MAP()

struct EntryCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const char* expected;
    LRESULT result;
};

// Runs HandlerGetsTheUnpackedArguments once for each EntryCase listed below, and names each run
// after its name field.
class MessageEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(MessageEntryTest, HandlerGetsTheUnpackedArguments) {
    const EntryCase& c = GetParam();
    AllEntriesWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    // Clears anything a handler noted while Create ran, so m_last holds only what the sent message
    // produced.
    wnd.m_last.clear();
    EXPECT_EQ(wnd.SendMessage(c.message, c.wParam, c.lParam), c.result);
    EXPECT_EQ(wnd.m_last, c.expected);
}

// The x word is 0xFFFD; the entry must sign-extend it to -3 rather than read 65533 for
// LButtonUpNegative to see -3,9.
const LPARAM kNegativePoint = MAKELPARAM(static_cast<WORD>(-3), 9);

// Worked values: MK_LBUTTON | MK_CONTROL is 1 | 8 = 9; the wheel wParam carries MK_SHIFT (4) in
// its low word and -120 as a signed high word, with lParam giving the point 300,200; WM_SIZE
// splits lParam into cx 640 and cy 480 and passes SIZE_RESTORED (0) as nType.
INSTANTIATE_TEST_SUITE_P(
    Entries, MessageEntryTest,
    ::testing::Values(
        EntryCase{"Paint", WM_PAINT, 0, 0, "paint", 0},
        EntryCase{"Timer", WM_TIMER, 31, 0, "timer 31", 0},
        EntryCase{"LButtonDown", WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(4, 5),
                  "ldown 9 4,5", 0},
        EntryCase{"LButtonUpNegative", WM_LBUTTONUP, 0, kNegativePoint, "lup -3,9", 0},
        EntryCase{"MButtonDown", WM_MBUTTONDOWN, 0, MAKELPARAM(1, 2), "mdown 1,2", 0},
        EntryCase{"MButtonUp", WM_MBUTTONUP, 0, MAKELPARAM(1, 2), "mup 1,2", 0},
        EntryCase{"RButtonDown", WM_RBUTTONDOWN, 0, MAKELPARAM(6, 7), "rdown 6,7", 0},
        EntryCase{"RButtonUp", WM_RBUTTONUP, 0, MAKELPARAM(6, 7), "rup 6,7", 0},
        EntryCase{"MouseMove", WM_MOUSEMOVE, 0, MAKELPARAM(8, 9), "move 8,9", 0},
        EntryCase{"Wheel", WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-120)),
                  MAKELPARAM(300, 200), "wheel 4 -120 300,200", TRUE},
        EntryCase{"ShowWindow", WM_SHOWWINDOW, TRUE, 0, "show 1 0", 0},
        EntryCase{"QueryDragIcon", WM_QUERYDRAGICON, 0, 0, "drag icon", 0x1234},
        EntryCase{"Size", WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480), "size 0 640x480", 0},
        EntryCase{"Close", WM_CLOSE, 0, 0, "close", 0},
        EntryCase{"AppMessage", kAppMessage, 2, 3, "app 2 3", 77},
        EntryCase{"Command", WM_COMMAND, MAKEWPARAM(kHelpCommand, 0), 0, "help", 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
