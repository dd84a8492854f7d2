// The real message box and the busy cursor.
#include "platform/MessageBox.h"
#include "platform/dialog/CWaitCursor.h"
#include "platform/qt/dialog/QtDialogTestInput.h"
#include "platform/qt/dialog/QtDialogs.h"

#include <gtest/gtest.h>

namespace {

using namespace QtDialogTestInput;

class QtMessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = SetMessageBoxPresenter({});
        InstallQtMessageBox();
    }
    void TearDown() override { SetMessageBoxPresenter(m_previous); }

    MessageBoxPresenter m_previous;
};

TEST_F(QtMessageBoxTest, ShowsTheTextModallyAndReturnsOk) {
    std::string shown;
    RunLater(100, [&] {
        shown = ActiveMessageBoxText();
        DismissActiveModal();
    });
    EXPECT_EQ(AfxMessageBox("无法打开文件。", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(shown, "无法打开文件。");
}

TEST_F(QtMessageBoxTest, ArrowReplacesTheBusyCursorWhileTheBoxWaits) {
    CWaitCursor wait;
    EXPECT_TRUE(BusyCursorShown());
    bool bBusyDuringBox = true;
    RunLater(100, [&] {
        bBusyDuringBox = BusyCursorShown();
        DismissActiveModal();
    });
    AfxMessageBox("x");
    EXPECT_FALSE(bBusyDuringBox);
    EXPECT_TRUE(BusyCursorShown());
}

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
