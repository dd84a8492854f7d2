#pragma once
// A dialog made from a registered template: its controls laid out from dialog units, modal runs
// ended by EndDialog, Enter, Escape or the close box, data exchange with member controls.
#include "platform/dialog/CDataExchange.h"
#include "platform/dialog/DialogTypes.h"
#include "platform/dialog/DialogUnits.h"
#include "platform/window/CWnd.h"

struct DialogTemplate;

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Creates the dialog, runs it until EndDialog and destroys it; returns EndDialog's result,
    // or -1 when the template, the screen or a control could not be made.
    virtual INT_PTR DoModal();
    // Creates the dialog modeless (shown when the template says WS_VISIBLE); TRUE on success.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    // Ends a modal run with nResult (the window is hidden now and destroyed by DoModal); a
    // modeless dialog is only hidden.
    void EndDialog(int nResult);

    // Runs the data exchange (DoDataExchange); FALSE when it failed.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    // Whether the dialog is minimised.
    BOOL IsIconic() const;
    // Sets the big (caption, task switcher) or small icon; returns the previous one.
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    HICON GetIcon(BOOL bBigIcon) const;
    // Converts a rectangle from this dialog's units to pixels.
    void MapDialogRect(LPRECT lpRect) const;
    DialogBaseUnits GetBaseUnits() const { return m_baseUnits; }

    // Enter and Escape: Escape cancels; Enter clicks the focused push button, else the default
    // push button, else sends IDOK.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Called once the controls exist, before the dialog is shown; runs UpdateData(FALSE).
    // TRUE gives the focus to the first tab-stop control.
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* pDX);
    // IDOK: UpdateData(TRUE), then EndDialog(IDOK).
    virtual void OnOK();
    // IDCANCEL and the close box: EndDialog(IDCANCEL).
    virtual void OnCancel();

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

private:
    BOOL CreateFromTemplate(const DialogTemplate& dialogTemplate, CWnd* pParentWnd);
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

    DialogBaseUnits m_baseUnits;
    HICON m_hIconBig = nullptr;
    HICON m_hIconSmall = nullptr;
    int m_nModalResult = -1;
    bool m_bModal = false;
    bool m_bModalDone = false;

    DECLARE_MESSAGE_MAP()
};
