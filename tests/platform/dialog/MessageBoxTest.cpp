// The real message box and the busy cursor.
#include "platform/MessageBox.h"
#include "platform/dialog/CWaitCursor.h"
#include "platform/dialog/CWinApp.h"
#include "platform/qt/QtTestInput.h"
#include "platform/qt/dialog/QtDialogTestInput.h"
#include "platform/qt/dialog/QtDialogs.h"

#include <gtest/gtest.h>

namespace {

using namespace QtDialogTestInput;

// Each test runs with the Qt message box as the presenter and gets back whatever presenter was in
// place before it, so later tests that set their own presenter start from the same state.
class QtMessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Swapping in an empty presenter first is what captures the earlier one in m_previous;
        // installing the Qt box before this line would make TearDown put the Qt box back instead.
        m_previous = SetMessageBoxPresenter({});
        InstallQtMessageBox();
    }
    void TearDown() override { SetMessageBoxPresenter(m_previous); }

    MessageBoxPresenter m_previous;
};

TEST_F(QtMessageBoxTest, ShowsTheTextModallyAndReturnsOk) {
    std::string shown;
    // The callback is registered before AfxMessageBox because that call does not return until
    // DismissActiveModal closes the box from inside it.
    RunWhenModal([&] {
        shown = ActiveMessageBoxText();
        DismissActiveModal();
    });
    EXPECT_EQ(AfxMessageBox("无法打开文件。", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(shown, "无法打开文件。");
}

TEST_F(QtMessageBoxTest, ArrowReplacesTheBusyCursorWhileTheBoxWaits) {
    CWaitCursor wait;
    EXPECT_TRUE(BusyCursorShown());
    // Starts true so the check below fails unless the callback ran and saw the arrow.
    bool bBusyDuringBox = true;
    RunWhenModal([&] {
        bBusyDuringBox = BusyCursorShown();
        DismissActiveModal();
    });
    AfxMessageBox("x");
    EXPECT_FALSE(bBusyDuringBox);
    // Once the box closes, the wait cursor still alive in this scope shows busy again.
    EXPECT_TRUE(BusyCursorShown());
}

// What the box shows beside its text: the program's refusals come without an icon flag and are
// warnings; an explicit flag is kept.
struct IconCase {
    const char* name;
    UINT nType;
    // The name ActiveMessageBoxIcon must report, such as "warning".
    const char* expectedIcon;
};

// Adds the icon cases to the presenter setup of QtMessageBoxTest.
class QtMessageBoxIconTest : public QtMessageBoxTest,
                             public ::testing::WithParamInterface<IconCase> {};

TEST_P(QtMessageBoxIconTest, ShowsTheIconForTheType) {
    std::string icon;
    RunWhenModal([&] {
        icon = ActiveMessageBoxIcon();
        DismissActiveModal();
    });
    EXPECT_EQ(AfxMessageBox("文件数据不完整", GetParam().nType), IDOK);
    EXPECT_EQ(icon, GetParam().expectedIcon);
}

// Plain MB_OK gets the same warning icon as MB_ICONWARNING; each other flag keeps its own icon.
INSTANTIATE_TEST_SUITE_P(Cases, QtMessageBoxIconTest,
                         ::testing::Values(IconCase{"NoFlagIsARefusal", MB_OK, "warning"},
                                           IconCase{"Warning", MB_OK | MB_ICONWARNING, "warning"},
                                           IconCase{"Error", MB_OK | MB_ICONERROR, "error"},
                                           IconCase{"Information", MB_OK | MB_ICONINFORMATION,
                                                    "information"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QtMessageBoxTest, TitleIsTheApplicationsName) {
    // The name given to the application object, not the message text, becomes the box's title.
    CWinApp app("Quorvanta Viewer");
    std::string title;
    RunWhenModal([&] {
        title = ActiveMessageBoxTitle();
        DismissActiveModal();
    });
    AfxMessageBox("x");
    EXPECT_EQ(title, "Quorvanta Viewer");
}

// The box's centre against its owner's, whether the main window is already shown or still hidden
// while it prepares itself.
class QtMessageBoxPlacementTest : public QtMessageBoxTest,
                                  public ::testing::WithParamInterface<bool> {};

TEST_P(QtMessageBoxPlacementTest, BoxIsCentredOnTheMainWindow) {
    const bool bShown = GetParam();
    CWinApp app("Tintarium");
    CWnd owner;
    ASSERT_TRUE(owner.Create(nullptr, "Tintarium",
                             WS_POPUP | WS_CAPTION | (bShown ? WS_VISIBLE : 0),
                             CRect(60, 40, 560, 440), nullptr, 0));
    // With the main window set, AfxMessageBox has an owner to centre on; the pointer is cleared
    // before the locals are destroyed in reverse order, owner before app.
    app.m_pMainWnd = &owner;
    CRect rcBox, rcOwner;
    bool bBoxSeen = false;
    RunWhenModal([&] {
        bBoxSeen = ActiveModalFrame(&rcBox);
        DismissActiveModal();
    });
    AfxMessageBox("无法打开文件。");
    app.m_pMainWnd = nullptr;
    // Checked only after m_pMainWnd is cleared, since a failing ASSERT returns from the test at
    // once.
    ASSERT_TRUE(bBoxSeen);
    // A hidden owner is measured where it then appears, with its frame.
    owner.ShowWindow(SW_SHOW);
    ASSERT_TRUE(QtTestInput::WindowFrame(&owner, &rcOwner));
    // One pixel of slack allows for an odd difference in size halving unevenly.
    EXPECT_NEAR(rcBox.CenterPoint().x, rcOwner.CenterPoint().x, 1);
    EXPECT_NEAR(rcBox.CenterPoint().y, rcOwner.CenterPoint().y, 1);
    EXPECT_LT(rcBox.Width(), rcOwner.Width());
}

INSTANTIATE_TEST_SUITE_P(Owner, QtMessageBoxPlacementTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "Shown" : "Hidden");
});

// Busy stays until the last of the nested wait cursors is gone: the inner one leaving does not
// bring the arrow back while the outer one lives.
TEST(WaitCursorTest, BusyWhileAliveAndNested) {
    EXPECT_FALSE(BusyCursorShown());
    {
        CWaitCursor outer;
        {
            CWaitCursor inner;
            inner.Restore();
            EXPECT_TRUE(BusyCursorShown());
        }
        EXPECT_TRUE(BusyCursorShown());
    }
    EXPECT_FALSE(BusyCursorShown());
}

} // namespace
