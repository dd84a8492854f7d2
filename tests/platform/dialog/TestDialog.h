#pragma once
// A small dialog template and a dialog that records what reaches it: a push button, a black
// static and an owner-data list whose rows are named "行 N".
#include "platform/dialog/Afx.h"

#include <string>
#include <vector>

constexpr UINT IDD_TEST_DIALOG = 500;
constexpr UINT IDD_MISSING_CONTROL_DIALOG = 501;
constexpr UINT IDC_TEST_BUTTON = 1000;
constexpr UINT IDC_TEST_VIEW = 1001;
constexpr UINT IDC_TEST_LIST = 1002;
// The dialog ends itself with this result when a test forgets to end it.
constexpr int kSafetyResult = -99;

// Registers the templates (once).
void RegisterTestTemplates();

class TestDialog : public CDialogEx {
public:
    explicit TestDialog(UINT nIDTemplate = IDD_TEST_DIALOG, int nItems = 5)
        : CDialogEx(nIDTemplate), m_nItems(nItems) {}

    // What happened, in order: "init", "show", "hide", "clicked", "ok", "cancel".
    std::vector<std::string> m_events;
    std::vector<int> m_requestedItems;     // LVN_GETDISPINFOW items
    std::vector<NMLISTVIEW> m_itemChanges; // LVN_ITEMCHANGED records
    std::vector<NMITEMACTIVATE> m_clicks;  // NM_CLICK records
    std::vector<int> m_clickHits;          // HitTest at the cursor during each NM_CLICK
    std::vector<int> m_columnClicks;       // LVN_COLUMNCLICK columns
    UINT m_nStateImage = 0;                // state image the owner gives every row
    int m_nEndAfterMs = 0;                 // ends the run with 42 this long after init

    CButton m_button;
    CStatic m_view;
    CListCtrl m_list;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnBnClickedButton();
    afx_msg void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnClickList(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    int m_nItems;
};
