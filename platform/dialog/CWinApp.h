#pragma once
// The application object: one global instance whose InitInstance runs the program (called by
// AfxWinMain in platform/qt/dialog/AfxWinMain.h once the screen is up).
#include "platform/dialog/DialogTypes.h"
#include "platform/window/CCmdTarget.h"
#include "platform/window/WindowTypes.h"

class CWnd;

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    // Becomes the application object that AfxGetApp returns. A null name stands for the
    // program's file name.
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    // Runs the program; TRUE makes AfxWinMain keep running until the main window is gone.
    virtual BOOL InitInstance();
    // The program's exit code.
    virtual int ExitInstance();

    // The icon resource nID (see RegisterIconResource); null when none is registered.
    HICON LoadIcon(UINT nIDResource) const;
    // Names the key settings would be kept under; the program keeps no settings, so nothing is
    // stored.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    // The help command: there is no help file, so nothing is shown.
    afx_msg void OnHelp();

    LPCTSTR m_pszAppName = nullptr;
    CWnd* m_pMainWnd = nullptr;
    DWORD m_dwRestartManagerSupportFlags = 0;

    DECLARE_MESSAGE_MAP()
};

// The application object; null when there is none.
CWinApp* AfxGetApp();
// The application's main window; null when there is none.
CWnd* AfxGetMainWnd();
// Control-container support: nothing to set up here; kept so start-up reads as written.
void AfxEnableControlContainer();
