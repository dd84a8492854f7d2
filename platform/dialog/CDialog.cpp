/*
 * Builds a dialog and its controls from a template found by id, then either runs it modally
 * through the dialog backend or leaves it modeless. DoModal and Create both go through
 * CreateFromTemplate, which sizes everything in dialog units from the template font, creates the
 * controls and sends WM_INITDIALOG. EndDialog records the result and, for a modal dialog, sets
 * m_bModalDone and wakes the backend's loop, which DoModal waits on before destroying the window.
 * A window destroyed without EndDialog ends the loop the same way through WindowProc.
 */
#include "platform/dialog/CDialog.h"

#include "platform/dialog/CommonControls.h"
#include "platform/dialog/ControlWindowProcs.h"
#include "platform/dialog/DialogBackend.h"
#include "platform/dialog/DialogTemplate.h"
#include "platform/window/NativeWindow.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

namespace {

// The first visible, enabled tab-stop control of the dialog; null when none.
HWND FirstTabStop(HWND hDialog) {
    for (HWND hChild : hDialog->Children()) {
        const DWORD dwStyle = hChild->Style();
        if ((dwStyle & WS_CHILD) != 0 && (dwStyle & WS_TABSTOP) != 0 &&
            (dwStyle & WS_VISIBLE) != 0 && (dwStyle & WS_DISABLED) == 0)
            return hChild;
    }
    return nullptr;
}

} // namespace

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() = default;

INT_PTR CDialog::DoModal() {
    DialogBackend* pBackend = GetDialogBackend();
    const std::optional<DialogTemplate> dialogTemplate = FindDialogTemplate(m_nIDTemplate);
    // A dialog that already has a window, a missing backend or an unknown template id makes
    // DoModal return -1 without creating anything.
    if (m_hWnd != nullptr || pBackend == nullptr || !dialogTemplate) return -1;
    // -1 stays the result if the window is destroyed before EndDialog sets one.
    m_nModalResult = -1;
    m_bModalDone = false;
    m_bModal = true;
    // Clears m_bModal on every return, so a later EndDialog on this object no longer touches
    // m_bModalDone or wakes modal loops.
    struct ModalEnd {
        bool& bModal;
        ~ModalEnd() { bModal = false; }
    } modalEnd{m_bModal};

    if (!CreateFromTemplate(*dialogTemplate, m_pParentWnd)) {
        DestroyWindow();
        return -1;
    }
    // OnInitDialog may already have ended or destroyed the dialog; in that case it is neither
    // shown nor run.
    if (!m_bModalDone && IsWindow(m_hWnd)) {
        pBackend->MakeModal(m_hWnd);
        ShowWindow(SW_SHOW);
    }
    if (!m_bModalDone && IsWindow(m_hWnd)) pBackend->RunModalLoop(m_hWnd, m_bModalDone);
    // The window is destroyed on each path after creation, whether EndDialog or the window's own
    // destruction ended the loop.
    DestroyWindow();
    return m_nModalResult;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    const std::optional<DialogTemplate> dialogTemplate = FindDialogTemplate(nIDTemplate);
    if (m_hWnd != nullptr || !dialogTemplate) return FALSE;
    m_nIDTemplate = nIDTemplate;
    m_pParentWnd = pParentWnd;
    if (!CreateFromTemplate(*dialogTemplate, pParentWnd)) {
        DestroyWindow();
        return FALSE;
    }
    // WS_VISIBLE was stripped during creation, so a visible modeless dialog is shown only now,
    // after OnInitDialog.
    if ((dialogTemplate->style & WS_VISIBLE) != 0 && IsWindow(m_hWnd)) ShowWindow(SW_SHOW);
    return IsWindow(m_hWnd) ? TRUE : FALSE;
}

BOOL CDialog::CreateFromTemplate(const DialogTemplate& dialogTemplate, CWnd* pParentWnd) {
    DialogBackend* pBackend = GetDialogBackend();
    if (pBackend == nullptr) return FALSE;
    RegisterDialogControlClasses();
    m_baseUnits = pBackend->MeasureFont(dialogTemplate.fontName, dialogTemplate.nPointSize);
    // A font measured without a positive width and height fails the creation before any window
    // exists.
    if (m_baseUnits.cxChar <= 0 || m_baseUnits.cyChar <= 0) return FALSE;

    // An owner that is not a live window is treated as no owner.
    CWnd* pOwner =
        pParentWnd != nullptr && IsWindow(pParentWnd->GetSafeHwnd()) ? pParentWnd : nullptr;
    CRect rcDialog = MapDialogUnits(CRect(dialogTemplate.x, dialogTemplate.y,
                                          dialogTemplate.x + dialogTemplate.cx,
                                          dialogTemplate.y + dialogTemplate.cy),
                                    m_baseUnits);
    // A popup's position is relative to its owner's client area.
    if (pOwner != nullptr && (dialogTemplate.style & WS_CHILD) == 0)
        pOwner->ClientToScreen(&rcDialog);
    // Hidden until OnInitDialog has run: the first WM_SHOWWINDOW comes after it.
    const DWORD dwStyle = dialogTemplate.style & ~WS_VISIBLE;
    if (!CreateEx(dialogTemplate.exStyle, WC_DIALOG, dialogTemplate.caption, dwStyle, rcDialog,
                  pOwner, 0))
        return FALSE;
    pBackend->SetFont(m_hWnd, dialogTemplate.fontName, dialogTemplate.nPointSize);

    for (const DialogItemTemplate& item : dialogTemplate.items) {
        const CRect rcItem =
            MapDialogUnits(CRect(item.x, item.y, item.x + item.cx, item.y + item.cy), m_baseUnits);
        // Items are always made children and never popups, whatever the template says.
        const DWORD dwItemStyle = (item.style | WS_CHILD) & ~WS_POPUP;
        if (CreateWindowEx(item.exStyle, item.className, item.text, dwItemStyle, rcItem.left,
                           rcItem.top, rcItem.Width(), rcItem.Height(), m_hWnd,
                           item.nID) == nullptr)
            return FALSE;
        // Checked after each item: if the dialog window is gone, creation fails.
        if (!IsWindow(m_hWnd)) return FALSE;
    }

    // A nonzero result from OnInitDialog asks for default focus, which goes to the first visible,
    // enabled tab stop.
    const LRESULT lFocusDefault = SendMessage(WM_INITDIALOG, 0, 0);
    if (!IsWindow(m_hWnd)) return FALSE;
    if (lFocusDefault != 0) {
        if (HWND hFirst = FirstTabStop(m_hWnd)) CWnd::FromHandle(hFirst)->SetFocus();
    }
    return TRUE;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
    return OnInitDialog();
}

BOOL CDialog::OnInitDialog() {
    // Members go to controls here (FALSE); if that fails, the dialog ends with -1.
    if (!UpdateData(FALSE)) {
        EndDialog(-1);
        return FALSE;
    }
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const DataExchangeFailure&) {
        return FALSE;
    }
    return TRUE;
}

void CDialog::OnOK() {
    // A validation failure keeps the dialog open; the user was already told by whoever called
    // Fail.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int nResult) {
    m_nModalResult = nResult;
    // A modeless dialog is only hidden here, not destroyed.
    if (m_bModal) m_bModalDone = true;
    if (IsWindow(m_hWnd)) ShowWindow(SW_HIDE);
    if (m_bModal) {
        if (DialogBackend* pBackend = GetDialogBackend()) pBackend->WakeModalLoops();
    }
}

BOOL CDialog::IsIconic() const {
    DialogBackend* pBackend = GetDialogBackend();
    return pBackend != nullptr && IsWindow(m_hWnd) && pBackend->IsMinimized(m_hWnd) ? TRUE : FALSE;
}

HICON CDialog::SetIcon(HICON hIcon, BOOL bBigIcon) {
    // Both icons are kept and passed together to the backend whenever either changes, so setting
    // one keeps the other.
    HICON& hSlot = bBigIcon ? m_hIconBig : m_hIconSmall;
    HICON hPrevious = hSlot;
    hSlot = hIcon;
    DialogBackend* pBackend = GetDialogBackend();
    if (pBackend != nullptr && IsWindow(m_hWnd))
        pBackend->SetIcons(m_hWnd, m_hIconBig, m_hIconSmall);
    return hPrevious;
}

HICON CDialog::GetIcon(BOOL bBigIcon) const {
    return bBigIcon ? m_hIconBig : m_hIconSmall;
}

void CDialog::MapDialogRect(LPRECT lpRect) const {
    if (lpRect != nullptr) *lpRect = MapDialogUnits(*lpRect, m_baseUnits);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    if (pMsg == nullptr || pMsg->message != WM_KEYDOWN || !IsWindow(m_hWnd))
        return CWnd::PreTranslateMessage(pMsg);
    // Escape acts as a click on IDCANCEL, which reaches OnCancel through the message map.
    if (pMsg->wParam == static_cast<WPARAM>(VK_ESCAPE)) {
        SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDCANCEL), BN_CLICKED), 0);
        return TRUE;
    }
    if (pMsg->wParam != static_cast<WPARAM>(VK_RETURN)) return CWnd::PreTranslateMessage(pMsg);
    // A focused push button of this dialog takes Enter itself.
    if (pMsg->hwnd != m_hWnd && IsPushButton(pMsg->hwnd) && pMsg->hwnd->Parent() == m_hWnd) {
        ::SendMessage(pMsg->hwnd, BM_CLICK, 0, 0);
        return TRUE;
    }
    // Otherwise Enter clicks the default push button. If that button is disabled the key is still
    // consumed, and with no default button it acts as IDOK.
    HWND hDefault = FindDefaultPushButton(m_hWnd);
    if (hDefault != nullptr) {
        if ((hDefault->Style() & WS_DISABLED) == 0) ::SendMessage(hDefault, BM_CLICK, 0, 0);
        return TRUE;
    }
    SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDOK), BN_CLICKED), 0);
    return TRUE;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // m_bModalDone is otherwise set only by EndDialog, so this lets the flag RunModalLoop watches
    // end the run when the window is destroyed directly.
    if (message == WM_NCDESTROY && m_bModal) {
        // The window went away without EndDialog: the modal run ends too.
        m_bModalDone = true;
        if (DialogBackend* pBackend = GetDialogBackend()) pBackend->WakeModalLoops();
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
