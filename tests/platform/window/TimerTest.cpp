// Window timers and posted messages, delivered by the real event loop.
#include "RecordingWnd.h"
#include "platform/qt/QtPlatform.h"

#include <gtest/gtest.h>

namespace {

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_wnd.Create(nullptr, WS_POPUP, CRect(0, 0, 20, 20), nullptr));
        // Some tests replace this hook; this default only flags a WM_TIMER, so WaitForTimer can
        // stop pumping.
        m_wnd.m_onMessage = [this](UINT message) {
            if (message == WM_TIMER) m_bFired = true;
        };
    }
    // Runs the loop until the next WM_TIMER (true) or for timeoutMs (false).
    bool WaitForTimer(int timeoutMs) {
        // Reset first, so a flag set by an earlier firing cannot end the wait at once.
        m_bFired = false;
        return PumpEventsUntil(m_bFired, timeoutMs);
    }

    RecordingWnd m_wnd;
    bool m_bFired = false;
};

TEST_F(TimerTest, TimerSendsWmTimerWithItsIdUntilKilled) {
    EXPECT_EQ(m_wnd.SetTimer(7, 10, nullptr), 7u);
    ASSERT_TRUE(WaitForTimer(2000));
    // A second firing shows that the timer repeats rather than firing once.
    ASSERT_TRUE(WaitForTimer(2000));
    EXPECT_EQ(m_wnd.Last(WM_TIMER)->nID, 7u);
    EXPECT_TRUE(m_wnd.KillTimer(7));
    const int nFired = m_wnd.Count(WM_TIMER);
    // 60 ms spans several 10 ms intervals, so a timer still running would add records in that
    // time.
    PumpEvents(60);
    EXPECT_EQ(m_wnd.Count(WM_TIMER), nFired);
    EXPECT_FALSE(m_wnd.KillTimer(7));
}

TEST_F(TimerTest, SettingARunningIdRestartsItWithTheNewInterval) {
    m_wnd.SetTimer(3, 100000, nullptr);
    // The first interval is 100 s, so a firing within the 2 s wait shows that the second call
    // replaced it.
    m_wnd.SetTimer(3, 10, nullptr);
    ASSERT_TRUE(WaitForTimer(2000));
    EXPECT_EQ(m_wnd.Last(WM_TIMER)->nID, 3u);
    m_wnd.KillTimer(3);
}

TEST_F(TimerTest, TimersOfTheSameWindowRunSideBySide) {
    m_wnd.SetTimer(1, 10, nullptr);
    m_wnd.SetTimer(2, 10, nullptr);
    bool bSeen[3] = {false, false, false};
    bool bBoth = false;
    m_wnd.m_onMessage = [&](UINT) {
        // Record pushes before the hook runs, so back() is the message just handled; ids 1 and 2
        // fill slots 1 and 2.
        bSeen[m_wnd.m_messages.back().nID % 3] = true;
        bBoth = bSeen[1] && bSeen[2];
    };
    EXPECT_TRUE(PumpEventsUntil(bBoth, 2000));
}

TEST_F(TimerTest, UnsupportedTimerRequestsFail) {
    // Id 0, a non-null callback argument and a window without a handle each make SetTimer return
    // 0.
    EXPECT_EQ(m_wnd.SetTimer(0, 10, nullptr), 0u);
    int callback = 0;
    EXPECT_EQ(m_wnd.SetTimer(4, 10, &callback), 0u);
    CWnd none;
    EXPECT_EQ(none.SetTimer(4, 10, nullptr), 0u);
}

TEST_F(TimerTest, DestroyedWindowGetsNoMoreTimerMessages) {
    m_wnd.SetTimer(5, 10, nullptr);
    m_wnd.DestroyWindow();
    const int nFired = m_wnd.Count(WM_TIMER);
    PumpEvents(40);
    EXPECT_EQ(m_wnd.Count(WM_TIMER), nFired);
}

TEST_F(TimerTest, HandlerMayDestroyItsWindowFromATimerOrAPostedMessage) {
    RecordingWnd posted;
    ASSERT_TRUE(posted.Create(nullptr, WS_POPUP, CRect(0, 0, 5, 5), nullptr));
    m_wnd.m_onMessage = [this](UINT) {
        m_wnd.DestroyWindow();
        m_bFired = true;
    };
    posted.m_onMessage = [&posted](UINT) { posted.DestroyWindow(); };
    m_wnd.SetTimer(6, 10, nullptr);
    // Posts a WM_TIMER with wParam 1 to the second window, which destroys itself from its hook in
    // the same way.
    posted.PostMessage(WM_TIMER, 1);
    EXPECT_TRUE(PumpEventsUntil(m_bFired, 2000));
    // Gives any further timer or posted message time to arrive, so the counts of 1 show that
    // nothing came after the destruction.
    PumpEvents(20);
    EXPECT_EQ(m_wnd.m_hWnd, nullptr);
    EXPECT_EQ(posted.m_hWnd, nullptr);
    EXPECT_EQ(m_wnd.Count(WM_TIMER), 1);
    EXPECT_EQ(posted.Count(WM_TIMER), 1);
}

TEST_F(TimerTest, PostedMessageArrivesFromTheEventLoop) {
    EXPECT_TRUE(m_wnd.PostMessage(WM_TIMER, 11));
    // PostMessage only queues the message; nothing is recorded until the loop runs.
    EXPECT_EQ(m_wnd.Count(WM_TIMER), 0);
    ASSERT_TRUE(WaitForTimer(2000));
    EXPECT_EQ(m_wnd.Last(WM_TIMER)->nID, 11u);
    CWnd none;
    EXPECT_FALSE(none.PostMessage(WM_TIMER, 1));
}

} // namespace
