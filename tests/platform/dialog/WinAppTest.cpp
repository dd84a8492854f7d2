// The application object, common-controls initialisation and the program's start.
#include "platform/MessageBox.h"
#include "platform/dialog/CFileDialog.h"
#include "platform/dialog/CWinApp.h"
#include "platform/dialog/CommonControls.h"
#include "platform/dialog/Icons.h"
#include "platform/qt/dialog/AfxWinMain.h"

#include <gtest/gtest.h>

namespace {

// InitInstance records its call and whether AfxGetApp already points at this object, then returns
// FALSE; ExitInstance's 7 is what AfxWinMain must hand back even so.
class TestApp : public CWinApp {
public:
    explicit TestApp(LPCTSTR lpszAppName = nullptr) : CWinApp(lpszAppName) {}
    BOOL InitInstance() override {
        ++m_nInitCalls;
        m_bSawApp = AfxGetApp() == this;
        return FALSE;
    }
    int ExitInstance() override { return 7; }

    int m_nInitCalls = 0;
    bool m_bSawApp = false;

protected:
    DECLARE_MESSAGE_MAP()
};

// Routes ID_HELP to CWinApp::OnHelp, which is why OnCmdMsg(ID_HELP, 0) reports it handled.
BEGIN_MESSAGE_MAP(TestApp, CWinApp)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

TEST(WinAppTest, TheLatestApplicationObjectIsTheApplication) {
    {
        // Constructing the object makes it the application; leaving the block clears that again.
        TestApp app;
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_EQ(AfxGetMainWnd(), nullptr);
        EXPECT_TRUE(app.OnCmdMsg(ID_HELP, 0));
        RegisterIconResource(960, PixelSurface(32, 32));
        // Only registered icon IDs load: 960 gives the registered handle, 961 nothing.
        EXPECT_EQ(app.LoadIcon(960), LoadIconResource(960));
        EXPECT_EQ(app.LoadIcon(961), nullptr);
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST(WinAppTest, AfxWinMainRunsInitInstanceAndReturnsExitInstance) {
    // Both presenters are emptied for the run and put back at the end; the checks before that are
    // EXPECTs, so the restore is always reached.
    const MessageBoxPresenter previousBox = SetMessageBoxPresenter({});
    const FileDialogPresenter previousFile = SetFileDialogPresenter({});
    TestApp app;
    // A writable array, since argv holds char* and a string literal cannot initialise one.
    static char name[] = "tintarium";
    static char* argv[] = {name, nullptr};
    EXPECT_EQ(AfxWinMain(1, argv), 7);
    EXPECT_EQ(app.m_nInitCalls, 1);
    EXPECT_TRUE(app.m_bSawApp);
    // A name is set even though neither the constructor nor the caller gave one.
    EXPECT_NE(app.m_pszAppName, nullptr);
    SetMessageBoxPresenter(previousBox);
    SetFileDialogPresenter(previousFile);
}

// The application's name, which titles its message boxes: its own when it gives one, else the
// program's title handed to AfxWinMain.
struct AppNameCase {
    const char* name;
    const char* pszOwnName;
    const char* pszTitle;
    // The name AfxWinMain must leave in m_pszAppName.
    const char* expected;
};

class AppNameTest : public ::testing::TestWithParam<AppNameCase> {};

TEST_P(AppNameTest, AfxWinMainNamesTheApplication) {
    const MessageBoxPresenter previousBox = SetMessageBoxPresenter({});
    const FileDialogPresenter previousFile = SetFileDialogPresenter({});
    // A null own name leaves the choice to the title passed to AfxWinMain.
    TestApp app(GetParam().pszOwnName);
    static char name[] = "tintarium";
    static char* argv[] = {name, nullptr};
    EXPECT_EQ(AfxWinMain(1, argv, GetParam().pszTitle), 7);
    ASSERT_NE(app.m_pszAppName, nullptr);
    EXPECT_STREQ(app.m_pszAppName, GetParam().expected);
    SetMessageBoxPresenter(previousBox);
    SetFileDialogPresenter(previousFile);
}

INSTANTIATE_TEST_SUITE_P(Cases, AppNameTest,
                         ::testing::Values(AppNameCase{"TitleNamesAnUnnamedApplication", nullptr,
                                                       "Tintarium", "Tintarium"},
                                           AppNameCase{"OwnNameWins", "Quorvanta", "Tintarium",
                                                       "Quorvanta"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WinAppTest, CommonControlsNeedAWellSizedRecord) {
    INITCOMMONCONTROLSEX initCtrls;
    // dwSize must equal the record's size, 8 bytes for its two DWORDs; a size of 4 and a null
    // pointer are refused.
    initCtrls.dwSize = sizeof(initCtrls);
    initCtrls.dwICC = ICC_WIN95_CLASSES;
    EXPECT_EQ(sizeof(initCtrls), 8u);
    EXPECT_TRUE(InitCommonControlsEx(&initCtrls));
    initCtrls.dwSize = 4;
    EXPECT_FALSE(InitCommonControlsEx(&initCtrls));
    EXPECT_FALSE(InitCommonControlsEx(nullptr));
}

TEST(WinAppTest, AfxWinMainWithoutApplicationFails) {
    const MessageBoxPresenter previousBox = SetMessageBoxPresenter({});
    const FileDialogPresenter previousFile = SetFileDialogPresenter({});
    static char name[] = "tintarium";
    static char* argv[] = {name, nullptr};
    // With no application object alive, AfxWinMain returns 1 rather than an ExitInstance value.
    EXPECT_EQ(AfxWinMain(1, argv), 1);
    SetMessageBoxPresenter(previousBox);
    SetFileDialogPresenter(previousFile);
}

} // namespace
