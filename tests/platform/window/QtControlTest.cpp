// A window class whose widget is a Qt control: its input reaches the control as the default
// processing of the input messages, so a subclass that swallows a message keeps it from the
// control, as with any subclassed control.
#include "platform/qt/QtNativeWindow.h"
#include "platform/qt/QtTestInput.h"
#include "platform/qt/QtWindowBackend.h"
#include "platform/window/CWnd.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

constexpr const char* kButtonClass = "TestPushButton";
int g_nClicks = 0; // clicks the Qt buttons of this class reported

// Swallows left-button presses instead of passing them to the default processing.
class SwallowingWnd : public CWnd {
protected:
    afx_msg void OnLButtonDown(UINT, CPoint) {}
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SwallowingWnd, CWnd)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

class QtControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_nClicks = 0;
        RegisterWindowClass(kButtonClass, &QtControlProc);
        QtWindowBackend::RegisterFactory(
            kButtonClass, [](const WindowCreateParams& params, QWidget* pParent) {
                auto* pButton = new QPushButton(pParent);
                QObject::connect(pButton, &QPushButton::clicked, [] { ++g_nClicks; });
                return std::make_unique<QtNativeWindow>(params, pButton);
            });
        ASSERT_TRUE(m_parent.Create(nullptr, "buttons", WS_POPUP | WS_VISIBLE,
                                    CRect(40, 40, 240, 140), nullptr, 0));
        m_hButton = CreateWindowEx(0, kButtonClass, "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10,
                                   10, 80, 24, m_parent.m_hWnd, 1000);
        ASSERT_NE(m_hButton, nullptr);
    }

    void Click() {
        CWnd* pButton = CWnd::FromHandle(m_hButton);
        ASSERT_TRUE(QtTestInput::SendMouse(pButton, WM_LBUTTONDOWN, CPoint(5, 5)));
        ASSERT_TRUE(QtTestInput::SendMouse(pButton, WM_LBUTTONUP, CPoint(5, 5), MK_LBUTTON));
    }

    CWnd m_parent;
    HWND m_hButton = nullptr;
};

TEST_F(QtControlTest, ControlGetsItsInputByDefault) {
    Click();
    EXPECT_EQ(g_nClicks, 1);
}

TEST_F(QtControlTest, SubclassThatSwallowsThePressKeepsTheClickFromTheControl) {
    SwallowingWnd swallowing;
    ASSERT_TRUE(swallowing.SubclassWindow(m_hButton));
    Click();
    EXPECT_EQ(g_nClicks, 0);
    swallowing.UnsubclassWindow();
    Click();
    EXPECT_EQ(g_nClicks, 1);
}

} // namespace
