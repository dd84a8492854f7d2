/*
 * Binds dialog items to member windows for data exchange. A missing item is shown to the user,
 * then ends the exchange by throwing DataExchangeFailure, which UpdateData catches.
 */
#include "platform/dialog/CDataExchange.h"

#include "platform/MessageBox.h"
#include "platform/window/CWnd.h"

#include <string>

void CDataExchange::Fail() {
    throw DataExchangeFailure();
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    if (rControl.GetSafeHwnd() != nullptr || pDX == nullptr) return;
    if (pDX->m_pDlgWnd != nullptr &&
        rControl.SubclassDlgItem(static_cast<UINT>(nIDC), pDX->m_pDlgWnd))
        return;
    AfxMessageBox(CString("对话框中找不到可绑定的控件 " + std::to_string(nIDC) + "。"),
                  MB_OK | MB_ICONERROR);
    pDX->Fail();
}
