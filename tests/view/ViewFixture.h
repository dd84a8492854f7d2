#pragma once
// A PlatformUI subclassed onto a black static control of a shown parent window, as the main
// dialog sets it up, driven by real input through Qt (offscreen), with recording callbacks.
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtTestInput.h"
#include "platform/window/Window.h"
#include "view/PlatformUI.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Readable geometry in failure messages.
inline void PrintTo(const CPoint& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
inline void PrintTo(const CSize& s, std::ostream* os) {
    *os << s.cx << " x " << s.cy;
}
inline void PrintTo(const CRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

// What the callbacks saw; plain function pointers reach it as a global, as the owner's do.
struct CallbackLog {
    int nFrames = 0;
    bool bPainted = false;           // set by every paint call; tests clear it and wait for it
    std::vector<CRect> views;        // the viewport handed to each paint call
    std::vector<CBrush*> thirdBrush; // the last brush handed to each paint call
    struct Selection {
        CRect rect;
        bool bControlKey;
        bool bSingleClick;
    };
    std::vector<Selection> selections;
};
inline CallbackLog g_log;

inline void RecordPaint(CDC* /*pDC*/, CPen*, CPen*, CBrush*, CBrush*, CBrush* pBrush3,
                        CRect rcView) {
    ++g_log.nFrames;
    g_log.bPainted = true;
    g_log.views.push_back(rcView);
    g_log.thirdBrush.push_back(pBrush3);
}

inline void RecordSelect(CRect* pRect, bool bControlKey, bool bSingleClick) {
    g_log.selections.push_back({*pRect, bControlKey, bSingleClick});
}

class ViewTest : public testing::Test {
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 150;
    static constexpr UINT kViewID = 1001;
    static constexpr COLORREF kBack = RGB(19, 27, 38);

    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "view_tests";
        static char* argv[] = {name, nullptr};
        EnsureQtApplication(argc, argv);
    }

    void SetUp() override {
        g_log = CallbackLog{};
        ASSERT_TRUE(m_parent.Create(nullptr, "view", WS_POPUP | WS_VISIBLE,
                                    CRect(100, 100, 100 + 480, 100 + 320), nullptr, 0));
        ASSERT_TRUE(MakeControl(kViewID, CRect(10, 20, 10 + kWidth, 20 + kHeight)));
        ASSERT_TRUE(m_view.SubclassDlgItem(kViewID, &m_parent));
        PumpEvents(5);
    }

    void TearDown() override {
        m_view.DestroyWindow();
        m_parent.DestroyWindow();
    }

    // A black static control of the parent with no C++ object yet, as a dialog template makes it.
    bool MakeControl(UINT nID, const CRect& rect) {
        return CreateWindowEx(0, WC_STATIC, "", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, rect.left,
                              rect.top, rect.Width(), rect.Height(), m_parent.GetSafeHwnd(),
                              nID) != nullptr;
    }

    // The owner's set-up: layout, callbacks, first frame drawn at once.
    void SetUpView(bool bZoom, UINT nTimerID = 0) {
        m_view.EnableZoom(bZoom);
        m_view.UpdateCanvas();
        m_view.SetCallbacks(nTimerID, RecordPaint, RecordSelect, nullptr, nullptr);
        m_view.SetDirty();
        m_view.Refresh();
    }

    CPoint ToScreen(CPoint client) const {
        m_view.ClientToScreen(&client);
        return client;
    }
    // Puts the cursor on a client point of the view and turns the wheel there.
    void WheelAt(CPoint client, short delta) {
        QtTestInput::SetCursorPos(ToScreen(client));
        ASSERT_TRUE(QtTestInput::SendWheel(&m_view, delta, ToScreen(client)));
    }
    void Mouse(UINT message, CPoint client, UINT flags = 0) {
        ASSERT_TRUE(QtTestInput::SendMouse(&m_view, message, client, flags));
    }
    // A screen point well away from the view.
    CPoint Outside() const { return ToScreen(CPoint(-50, -15)); }
    // Runs the event loop until the next paint call (true) or for a second (false).
    static bool WaitForPaint() {
        g_log.bPainted = false;
        return PumpEventsUntil(g_log.bPainted, 1000);
    }
    COLORREF ScreenPixel(int x, int y) const { return m_view.GetViewDC()->GetPixel(x, y); }

    CWnd m_parent;
    PlatformUI m_view;
};
