// Dialogs made from templates: layout, font, the modal run and how it ends, first show, data
// exchange and button clicks, through real Qt windows and input.
#include "TestDialog.h"

#include "platform/MessageRecorder.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/dialog/QtDialogTestInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace QtDialogTestInput;

// Fixture for the dialog tests. Each test starts with the test templates registered. Tests read
// m_messages.Texts() to count the messages raised while the test ran.
class DialogTest : public ::testing::Test {
protected:
    // Registers the templates before every test, so that Create and DoModal can find
    // IDD_TEST_DIALOG and IDD_MISSING_CONTROL_DIALOG.
    void SetUp() override { RegisterTestTemplates(); }

    // The rectangle of a child window in its parent's client coordinates.
    static CRect RectInParent(CWnd& child, CWnd& parent) {
        // GetWindowRect gives screen coordinates. Moving them to the parent's client origin lets
        // the result be compared directly with MapDialogRect, which yields client pixels.
        CRect rc;
        child.GetWindowRect(&rc);
        parent.ScreenToClient(&rc);
        return rc;
    }

    MessageRecorder m_messages;
};

// The template's 200 x 120 dialog units must turn into the client size through the measured base
// units. With base units of 7 x 15, for example, that is MulDiv(200, 7, 4) = 350 by MulDiv(120,
// 15, 8) = 225 pixels.
TEST_F(DialogTest, ControlsSitWhereTheirDialogUnitsPlaceThem) {
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST_DIALOG));
    const DialogBaseUnits units = dlg.GetBaseUnits();
    // The base units must be real measurements of a font. With zero units every expected rectangle
    // would collapse to the origin and the comparisons would say little.
    ASSERT_GT(units.cxChar, 2);
    ASSERT_GT(units.cyChar, 8);

    const std::optional<DialogTemplate> dialogTemplate = FindDialogTemplate(IDD_TEST_DIALOG);
    ASSERT_TRUE(dialogTemplate);
    CRect rcClient;
    dlg.GetClientRect(&rcClient);
    EXPECT_EQ(rcClient.Width(), MulDiv(200, units.cxChar, 4));
    EXPECT_EQ(rcClient.Height(), MulDiv(120, units.cyChar, 8));
    // Each control is checked twice. First, its real place in the dialog must match MapDialogRect.
    // Second, MapDialogRect must match the quarter-width, eighth-height rule applied to each
    // corner. Corners are rounded one by one, so a width is the difference of two rounded edges,
    // not a rounded width.
    for (const DialogItemTemplate& item : dialogTemplate->items) {
        SCOPED_TRACE(item.nID);
        CWnd* pControl = dlg.GetDlgItem(static_cast<int>(item.nID));
        ASSERT_NE(pControl, nullptr);
        CRect rcExpected(item.x, item.y, item.x + item.cx, item.y + item.cy);
        dlg.MapDialogRect(&rcExpected);
        EXPECT_EQ(RectInParent(*pControl, dlg), rcExpected);
        EXPECT_EQ(rcExpected,
                  CRect(MulDiv(item.x, units.cxChar, 4), MulDiv(item.y, units.cyChar, 8),
                        MulDiv(item.x + item.cx, units.cxChar, 4),
                        MulDiv(item.y + item.cy, units.cyChar, 8)));
    }
}

// The font comes from the template: both the dialog and a child control must end up in Noto Sans
// CJK SC. The button's Chinese caption from the template must come through unchanged.
TEST_F(DialogTest, ShellFontBecomesTheChineseFont) {
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST_DIALOG));
    EXPECT_EQ(FontFamily(&dlg), "Noto Sans CJK SC");
    EXPECT_EQ(FontFamily(&dlg.m_button), "Noto Sans CJK SC");
    EXPECT_EQ(dlg.m_button.GetWindowText(), CString("浏览"));
}

TEST_F(DialogTest, DataExchangeBindsEachControlOnce) {
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST_DIALOG));
    // FromHandle on each member's window must return the member object itself. This shows that
    // data exchange attached the member to the existing control rather than creating a second
    // wrapper.
    for (CWnd* pMember : std::initializer_list<CWnd*>{&dlg.m_button, &dlg.m_view, &dlg.m_list}) {
        ASSERT_NE(pMember->GetSafeHwnd(), nullptr);
        EXPECT_EQ(CWnd::FromHandle(pMember->GetSafeHwnd()), pMember);
    }
    EXPECT_EQ(dlg.GetDlgItem(IDC_TEST_LIST), &dlg.m_list);
    // A second UpdateData(FALSE) must keep the same list window and raise no message. This proves
    // that binding happens only once and is not repeated on every exchange.
    const HWND hList = dlg.m_list.GetSafeHwnd();
    EXPECT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_EQ(dlg.m_list.GetSafeHwnd(), hList);
    EXPECT_TRUE(m_messages.Texts().empty());
}

// The template names a control the dialog cannot find. The modal run fails with -1, exactly one
// message is raised, and it must mention 1002. No window is left behind.
TEST_F(DialogTest, MissingControlFailsTheDialogWithOneMessage) {
    TestDialog dlg(IDD_MISSING_CONTROL_DIALOG);
    EXPECT_EQ(dlg.DoModal(), -1);
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_NE(m_messages.Texts()[0].find("1002"), std::string::npos);
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
}

// 4711 is not registered. The modal run returns -1 and the modeless Create returns FALSE.
TEST_F(DialogTest, UnknownTemplateFails) {
    TestDialog dlg(4711);
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_FALSE(dlg.Create(4711));
}

TEST_F(DialogTest, ButtonClickReachesTheDialogsMap) {
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST_DIALOG));
    // Pending Qt events are run first, before real mouse input is sent to the button.
    PumpEvents(20);
    // The real mouse click and the programmatic Click each add exactly one "clicked" record, so
    // the count goes from 1 to 2.
    ASSERT_TRUE(Click(&dlg.m_button, CPoint(5, 5)));
    EXPECT_EQ(std::count(dlg.m_events.begin(), dlg.m_events.end(), "clicked"), 1);
    dlg.m_button.Click();
    EXPECT_EQ(std::count(dlg.m_events.begin(), dlg.m_events.end(), "clicked"), 2);
}

TEST_F(DialogTest, DisabledButtonDoesNotClick) {
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST_DIALOG));
    // Once WS_DISABLED is set, neither a programmatic Click nor a real mouse click may record
    // anything. The result of the mouse Click is deliberately not asserted.
    dlg.m_button.ModifyStyle(0, WS_DISABLED);
    dlg.m_button.Click();
    Click(&dlg.m_button, CPoint(5, 5));
    EXPECT_EQ(std::count(dlg.m_events.begin(), dlg.m_events.end(), "clicked"), 0);
}

TEST_F(DialogTest, IconsAndIconicState) {
    PixelSurface image(32, 32);
    RegisterIconResource(950, image);
    HICON hIcon = LoadIconResource(950);
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST_DIALOG));
    // SetIcon returns the icon that was in the same slot before. The big and small slots are
    // separate, so the first two calls return null. Setting the big one again returns hIcon.
    EXPECT_EQ(dlg.SetIcon(hIcon, TRUE), nullptr);
    EXPECT_EQ(dlg.SetIcon(hIcon, FALSE), nullptr);
    EXPECT_EQ(dlg.SetIcon(hIcon, TRUE), hIcon);
    EXPECT_TRUE(HasWindowIcon(&dlg));
    EXPECT_FALSE(dlg.IsIconic());
}

// Paints its client area through a paint DC.
class PaintingDialog : public TestDialog {
protected:
    // Fills the 10 x 10 square at the client origin. Pixels outside it keep the dialog's
    // background.
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        dc.FillSolidRect(CRect(0, 0, 10, 10), RGB(10, 20, 30));
    }
    DECLARE_MESSAGE_MAP()
};

// WM_PAINT is routed to OnPaint. Everything else falls through to TestDialog's map.
BEGIN_MESSAGE_MAP(PaintingDialog, TestDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(DialogTest, PaintDcDrawsOnTheClientArea) {
    PaintingDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST_DIALOG));
    // Invalidating and then calling UpdateWindow makes the paint happen now, before the pixels are
    // read back. (5, 5) lies inside the filled square. (15, 15) lies outside it and must show the
    // background RGB(240, 240, 240).
    dlg.Invalidate();
    dlg.UpdateWindow();
    CDC* pDC = dlg.GetDC();
    ASSERT_NE(pDC, nullptr);
    EXPECT_EQ(pDC->GetPixel(5, 5), RGB(10, 20, 30));
    EXPECT_EQ(pDC->GetPixel(15, 15), RGB(240, 240, 240));
    // Releases the DC that GetDC handed out.
    dlg.ReleaseDC(pDC);
}

// How a modal run is ended, and what DoModal returns then.
struct EndCase {
    const char* name;
    // Runs 150 ms after the modal run starts, against the live dialog. Null means nothing is done
    // from outside the run.
    std::function<void(TestDialog&)> action;
    int nEndAfterMs; // the dialog's own end timer (result 42); 0 for none
    INT_PTR nExpected;
    const char* pszEvent; // an event the run must have recorded
};

// Derives from DialogTest so that the templates are registered and messages are recorded for each
// case.
class ModalEndTest : public DialogTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ModalEndTest, EndsTheRunWithItsResult) {
    const EndCase& c = GetParam();
    // The delayed action keeps only a weak reference. If the dialog is gone, or its window was
    // already destroyed (for example because its own timer ended the run first), the action is
    // skipped.
    auto pDlg = std::make_shared<TestDialog>();
    pDlg->m_nEndAfterMs = c.nEndAfterMs;
    std::weak_ptr<TestDialog> weak = pDlg;
    if (c.action) {
        RunLater(150, [weak, action = c.action] {
            if (auto pLive = weak.lock(); pLive && pLive->GetSafeHwnd() != nullptr) action(*pLive);
        });
    }
    // DoModal blocks until the run ends. After it returns, the window must be destroyed.
    EXPECT_EQ(pDlg->DoModal(), c.nExpected);
    EXPECT_EQ(pDlg->GetSafeHwnd(), nullptr);
    // First show comes after OnInitDialog; EndDialog hides the dialog.
    ASSERT_GE(pDlg->m_events.size(), 3u);
    EXPECT_EQ(pDlg->m_events[0], "init");
    EXPECT_EQ(pDlg->m_events[1], "show");
    EXPECT_EQ(pDlg->m_events.back(), "hide");
    if (c.pszEvent != nullptr) {
        EXPECT_NE(std::find(pDlg->m_events.begin(), pDlg->m_events.end(), c.pszEvent),
                  pDlg->m_events.end());
    }
}

// In EnterOnFocusedButtonClicksIt, Enter on the button only clicks it and does not end the run.
// The dialog's own 600 ms timer then ends it with 42, well after the action has run at 150 ms. In
// EndDialogFromTimer, the 100 ms timer ends the run with no outside action.
INSTANTIATE_TEST_SUITE_P(
    Ways, ModalEndTest,
    ::testing::Values(
        EndCase{"EndDialogFromTimer", nullptr, 100, 42, nullptr},
        EndCase{"EndDialogFromOutside", [](TestDialog& dlg) { dlg.EndDialog(7); }, 0, 7, nullptr},
        EndCase{"Escape", [](TestDialog& dlg) { PressKey(&dlg.m_list, VK_ESCAPE); }, 0, IDCANCEL,
                "cancel"},
        EndCase{"EnterWithNoButtonFocused",
                [](TestDialog& dlg) { PressKey(&dlg.m_list, VK_RETURN); }, 0, IDOK, "ok"},
        EndCase{"EnterOnFocusedButtonClicksIt",
                [](TestDialog& dlg) { PressKey(&dlg.m_button, VK_RETURN); }, 600, 42, "clicked"},
        EndCase{"CloseBox", [](TestDialog& dlg) { CloseBox(&dlg); }, 0, IDCANCEL, "cancel"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
