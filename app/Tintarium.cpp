#include "app/Tintarium.h"

#include "app/ResourceRegistration.h"
#include "app/TintariumDlg.h"

#include <memory>

// clang-format off
BEGIN_MESSAGE_MAP(CTintariumApp, CWinApp)
    ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()
// clang-format on

CTintariumApp::CTintariumApp() : m_sStartupFile(CTintariumDlg::kDefaultFile) {
    m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART;
}

CTintariumApp theApp;

BOOL CTintariumApp::InitInstance() {
    INITCOMMONCONTROLSEX InitCtrls;
    InitCtrls.dwSize = sizeof(InitCtrls);
    InitCtrls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&InitCtrls);

    CWinApp::InitInstance();
    AfxEnableControlContainer();
    auto pShellManager = std::make_unique<CShellManager>();
    SetRegistryKey("Local AppWizard-Generated Applications");
    EnsureAppResources();

    {
        CTintariumDlg dlg;
        dlg.m_sStartupFile = m_sStartupFile;
        m_pMainWnd = &dlg;
        dlg.DoModal();
        // The dialog is gone after this block; the application must not point at it.
        m_pMainWnd = nullptr;
    }

    pShellManager.reset();
    // No message loop follows: the program ends with the dialog.
    return FALSE;
}
