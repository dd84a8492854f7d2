/*
 * Keeps the most recently constructed application in a static pointer that AfxGetApp and
 * AfxGetMainWnd read. The destructor clears it only while it still points at this object, so
 * destroying an older instance leaves a newer one registered. The virtual hooks and the settings
 * and help calls have empty default bodies.
 */
#include "platform/dialog/CWinApp.h"

#include "platform/dialog/Icons.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

namespace {

CWinApp*& CurrentApp() {
    static CWinApp* pApp = nullptr;
    return pApp;
}

} // namespace

CWinApp::CWinApp(LPCTSTR lpszAppName) : m_pszAppName(lpszAppName) {
    CurrentApp() = this;
}

CWinApp::~CWinApp() {
    if (CurrentApp() == this) CurrentApp() = nullptr;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    return 0;
}

HICON CWinApp::LoadIcon(UINT nIDResource) const {
    return LoadIconResource(nIDResource);
}

void CWinApp::SetRegistryKey(LPCTSTR /*lpszRegistryKey*/) {}

void CWinApp::OnHelp() {}

CWinApp* AfxGetApp() {
    return CurrentApp();
}

CWnd* AfxGetMainWnd() {
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr ? pApp->m_pMainWnd : nullptr;
}

void AfxEnableControlContainer() {}
