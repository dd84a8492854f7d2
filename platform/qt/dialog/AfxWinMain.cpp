/*
 * Starts the program on Qt. It sets up the application and the real dialogs, names the application
 * object if it has no name, and runs InitInstance. It then keeps the event loop running while the
 * main window exists, and finally hands back ExitInstance's result.
 */
#include "platform/qt/dialog/AfxWinMain.h"

#include "platform/dialog/CWinApp.h"
#include "platform/dialog/DialogBackend.h"
#include "platform/qt/dialog/QtDialogs.h"
#include "platform/window/CWnd.h"

#include <QCoreApplication>
#include <string>

int AfxWinMain(int argc, char** argv, const char* pszTitle) {
    // Qt keeps references to the arguments for the application's life.
    static int s_argc = argc;
    EnsureQtDialogs(s_argc, argv);
    InstallQtMessageBox();
    InstallQtFileDialog();

    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr) return 1;
    // Static, so the c_str pointer stored in the application object stays valid after this
    // function returns.
    static std::string s_appName;
    if (pApp->m_pszAppName == nullptr) {
        s_appName = pszTitle != nullptr && *pszTitle != '\0'
                        ? std::string(pszTitle)
                        : QCoreApplication::applicationName().toStdString();
        pApp->m_pszAppName = s_appName.c_str();
    }
    if (pApp->InitInstance()) {
        // Runs until the main window is gone, as a message loop would.
        CWnd* pMainWnd = pApp->m_pMainWnd;
        // Never set, so the loop ends only when the main window stops existing.
        const bool bNeverDone = false;
        if (DialogBackend* pBackend = GetDialogBackend();
            pBackend != nullptr && pMainWnd != nullptr && IsWindow(pMainWnd->GetSafeHwnd()))
            pBackend->RunModalLoop(pMainWnd->GetSafeHwnd(), bNeverDone);
    }
    // Runs whether or not InitInstance succeeded.
    return pApp->ExitInstance();
}
