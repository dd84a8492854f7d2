// Run-time classes, message-map dispatch (derived class first, base handlers doing the default
// processing), command and notification routing, and exceptions escaping handlers.
#include "platform/MessageBox.h"
#include "platform/MessageRecorder.h"
#include "platform/window/CStatic.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Notification code matched by DerivedWnd's ON_NOTIFY entry together with control id 1002; if
// either part differs, the message goes unhandled.
constexpr UINT kNotifyCode = static_cast<UINT>(-2);

// Each handler logs first and then calls CWnd's handler, so default processing still runs after
// it.
class BaseWnd : public CWnd {
    DECLARE_DYNAMIC(BaseWnd)
public:
    // Order of handler calls across the derived and base classes, which the dispatch tests check.
    std::vector<std::string> m_log;

protected:
    afx_msg void OnTimer(UINT_PTR nIDEvent) {
        m_log.push_back("base timer " + std::to_string(nIDEvent));
        CWnd::OnTimer(nIDEvent);
    }
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus) {
        m_log.push_back("base show");
        CWnd::OnShowWindow(bShow, nStatus);
    }
    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNAMIC(BaseWnd, CWnd)
BEGIN_MESSAGE_MAP(BaseWnd, CWnd)
ON_WM_TIMER()
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

class DerivedWnd : public BaseWnd {
    DECLARE_DYNAMIC(DerivedWnd)
public:
protected:
    afx_msg void OnTimer(UINT_PTR nIDEvent) {
        m_log.push_back("derived timer");
        // Ids 99 and 98 throw before the base call, so no base timer entry is logged for them; 99
        // throws a std exception and 98 a plain int.
        if (nIDEvent == 99) throw std::runtime_error("timer handler failed");
        if (nIDEvent == 98) throw 42;
        BaseWnd::OnTimer(nIDEvent);
    }
    afx_msg void OnBnClickedBrowse() { m_log.push_back("clicked 1000"); }
    afx_msg void OnClickList(NMHDR* pNMHDR, LRESULT* pResult) {
        m_log.push_back("click list " + std::to_string(pNMHDR->idFrom));
        *pResult = 7;
    }
    DECLARE_MESSAGE_MAP()
};

// DerivedWnd's map lists only the timer, one button click and one notification; WM_SHOWWINDOW
// falls through to BaseWnd's map.
IMPLEMENT_DYNAMIC(DerivedWnd, BaseWnd)
BEGIN_MESSAGE_MAP(DerivedWnd, BaseWnd)
ON_WM_TIMER()
ON_BN_CLICKED(1000, &DerivedWnd::OnBnClickedBrowse)
ON_NOTIFY(kNotifyCode, 1002, &DerivedWnd::OnClickList)
END_MESSAGE_MAP()

class MessageMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_wnd.Create(nullptr, "dispatch", WS_POPUP, CRect(0, 0, 40, 30), nullptr, 0));
    }

    DerivedWnd m_wnd;
    // Its Texts() are expected to hold the text shown for each exception that escapes a handler
    // during the test.
    MessageRecorder m_shown;
};

TEST(RuntimeClassTest, KindFollowsTheClassChain) {
    DerivedWnd derived;
    CStatic staticControl;
    EXPECT_TRUE(derived.IsKindOf(RUNTIME_CLASS(DerivedWnd)));
    EXPECT_TRUE(derived.IsKindOf(RUNTIME_CLASS(BaseWnd)));
    EXPECT_TRUE(derived.IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_TRUE(derived.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(derived.IsKindOf(RUNTIME_CLASS(CStatic)));
    EXPECT_TRUE(staticControl.IsKindOf(RUNTIME_CLASS(CWnd)));
    // The cast changes only the static type; IsKindOf still answers by the object's run-time
    // class, CStatic, which is not derived from BaseWnd.
    EXPECT_FALSE(static_cast<CWnd&>(staticControl).IsKindOf(RUNTIME_CLASS(BaseWnd)));
    EXPECT_STREQ(derived.GetRuntimeClass()->m_lpszClassName, "DerivedWnd");
    // Called through a CObject reference, GetRuntimeClass still returns DerivedWnd's class.
    EXPECT_EQ(static_cast<CObject&>(derived).GetRuntimeClass(), RUNTIME_CLASS(DerivedWnd));
}

TEST_F(MessageMapTest, DerivedHandlerRunsFirstThenCallsTheBase) {
    m_wnd.SendMessage(WM_TIMER, 5);
    EXPECT_EQ(m_wnd.m_log, (std::vector<std::string>{"derived timer", "base timer 5"}));
}

TEST_F(MessageMapTest, BaseMapAnswersWhatTheDerivedMapLacks) {
    m_wnd.SendMessage(WM_SHOWWINDOW, TRUE, 0);
    EXPECT_EQ(m_wnd.m_log, (std::vector<std::string>{"base show"}));
}

TEST_F(MessageMapTest, MessagesWithoutHandlerGetDefaultProcessing) {
    // Neither map has a left-button entry, so CWnd's default processing answers and returns 0, and
    // no handler logs.
    EXPECT_EQ(m_wnd.SendMessage(WM_LBUTTONDOWN, 0, 0), 0);
    EXPECT_TRUE(m_wnd.m_log.empty());
}

TEST_F(MessageMapTest, CommandsRouteByControlIdAndCode) {
    m_wnd.SendMessage(WM_COMMAND, MAKEWPARAM(1000, BN_CLICKED), 0);
    // This send has the same code but id 1001, and the next has id 1000 with code 5; neither
    // matches the ON_BN_CLICKED entry, so only the first send logs.
    m_wnd.SendMessage(WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
    m_wnd.SendMessage(WM_COMMAND, MAKEWPARAM(1000, 5), 0);
    EXPECT_EQ(m_wnd.m_log, (std::vector<std::string>{"clicked 1000"}));
}

TEST_F(MessageMapTest, NotificationsRouteByCodeAndIdAndReturnTheResult) {
    NMHDR hdr{nullptr, 1002, kNotifyCode};
    // The handler sets *pResult to 7, which comes back as the SendMessage result; the two
    // unmatched sends below return 0.
    EXPECT_EQ(m_wnd.SendMessage(WM_NOTIFY, 1002, reinterpret_cast<LPARAM>(&hdr)), 7);
    NMHDR otherId{nullptr, 1003, kNotifyCode};
    EXPECT_EQ(m_wnd.SendMessage(WM_NOTIFY, 1003, reinterpret_cast<LPARAM>(&otherId)), 0);
    NMHDR otherCode{nullptr, 1002, static_cast<UINT>(-5)};
    EXPECT_EQ(m_wnd.SendMessage(WM_NOTIFY, 1002, reinterpret_cast<LPARAM>(&otherCode)), 0);
    EXPECT_EQ(m_wnd.m_log, (std::vector<std::string>{"click list 1002"}));
}

TEST_F(MessageMapTest, ExceptionFromHandlerIsShownAndTheWindowGoesOn) {
    // The dispatch catches the exception, shows its what() text and makes the send return 0; the
    // window stays usable for the next message.
    EXPECT_EQ(m_wnd.SendMessage(WM_TIMER, 99), 0);
    EXPECT_EQ(m_shown.Texts(), (std::vector<std::string>{"timer handler failed"}));
    m_wnd.SendMessage(WM_TIMER, 3);
    EXPECT_EQ(m_wnd.m_log,
              (std::vector<std::string>{"derived timer", "derived timer", "base timer 3"}));
    EXPECT_TRUE(IsWindow(m_wnd.m_hWnd));
}

TEST_F(MessageMapTest, ExceptionOfAnyTypeIsShownWithAGeneralText) {
    m_wnd.SendMessage(WM_TIMER, 98);
    ASSERT_EQ(m_shown.Texts().size(), 1u);
    // An int carries no text, so the test requires only a non-empty general text, not a particular
    // one.
    EXPECT_FALSE(m_shown.Texts()[0].empty());
}

} // namespace
