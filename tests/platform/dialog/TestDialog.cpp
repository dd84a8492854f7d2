/*
 * Builds the dialog templates the tests register and the handlers of TestDialog, which append what
 * reaches them to public vectors that tests read after the run. RegisterTestTemplates adds two
 * templates from one base: the full one and one without the list, so binding the list in
 * DoDataExchange fails. OnInitDialog starts the timers and gives the owner-data list one column
 * and its row count; the list then asks OnGetDispInfo for each row's text and state image.
 */
#include "TestDialog.h"

#include <cwchar>

namespace {

// Distinct IDs let OnTimer tell the test's own end apart from the safety stop.
constexpr UINT_PTR kEndTimer = 1;
constexpr UINT_PTR kSafetyTimer = 2;
constexpr UINT kSafetyMs = 5000;

DialogTemplate BaseTemplate(UINT nID) {
    DialogTemplate dialog;
    dialog.nID = nID;
    dialog.caption = "测试对话框";
    dialog.fontName = "MS Shell Dlg";
    dialog.nPointSize = 8;
    dialog.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
    dialog.x = 10;
    dialog.y = 10;
    dialog.cx = 200;
    dialog.cy = 120;
    dialog.items.push_back(
        {"Button", "浏览", IDC_TEST_BUTTON, WS_VISIBLE | WS_TABSTOP, 0, 7, 7, 50, 14});
    dialog.items.push_back(
        {"Static", "", IDC_TEST_VIEW, WS_VISIBLE | SS_BLACKRECT, 0, 60, 7, 130, 100});
    return dialog;
}

} // namespace

void RegisterTestTemplates() {
    DialogTemplate dialog = BaseTemplate(IDD_TEST_DIALOG);
    dialog.items.push_back(
        {"SysListView32", "", IDC_TEST_LIST,
         WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_ALIGNLEFT, 0, 7, 30,
         49, 80});
    RegisterDialogTemplate(dialog);
    // The same dialog without its list: binding the list fails.
    RegisterDialogTemplate(BaseTemplate(IDD_MISSING_CONTROL_DIALOG));
}

BEGIN_MESSAGE_MAP(TestDialog, CDialogEx)
ON_WM_SHOWWINDOW()
ON_WM_TIMER()
ON_BN_CLICKED(IDC_TEST_BUTTON, &TestDialog::OnBnClickedButton)
ON_NOTIFY(LVN_GETDISPINFOW, IDC_TEST_LIST, &TestDialog::OnGetDispInfo)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_TEST_LIST, &TestDialog::OnItemChanged)
ON_NOTIFY(NM_CLICK, IDC_TEST_LIST, &TestDialog::OnClickList)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_TEST_LIST, &TestDialog::OnColumnClick)
END_MESSAGE_MAP()

BOOL TestDialog::OnInitDialog() {
    // Recorded before the base call so a test sees that initialisation began even when binding the
    // controls fails and FALSE is returned before any timer is set.
    m_events.push_back("init");
    if (!CDialogEx::OnInitDialog()) return FALSE;
    // Set on every successful init, so a dialog no test ends closes itself after 5000 ms with
    // kSafetyResult instead of blocking the run.
    SetTimer(kSafetyTimer, kSafetyMs, nullptr);
    if (m_nEndAfterMs > 0) SetTimer(kEndTimer, static_cast<UINT>(m_nEndAfterMs), nullptr);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    m_list.InsertColumn(0, "   图层   ");
    m_list.SetColumnWidth(0, 100);
    // The list holds only a count, 5 unless the constructor says otherwise; each row's text is
    // fetched from OnGetDispInfo when shown.
    m_list.SetItemCountEx(m_nItems, 0);
    return TRUE;
}

void TestDialog::DoDataExchange(CDataExchange* pDX) {
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TEST_BUTTON, m_button);
    DDX_Control(pDX, IDC_TEST_VIEW, m_view);
    DDX_Control(pDX, IDC_TEST_LIST, m_list);
}

void TestDialog::OnOK() {
    m_events.push_back("ok");
    CDialogEx::OnOK();
}

void TestDialog::OnCancel() {
    m_events.push_back("cancel");
    CDialogEx::OnCancel();
}

void TestDialog::OnShowWindow(BOOL bShow, UINT nStatus) {
    CDialogEx::OnShowWindow(bShow, nStatus);
    m_events.push_back(bShow ? "show" : "hide");
}

void TestDialog::OnTimer(UINT_PTR nIDEvent) {
    // Each timer is killed on its first tick, so it ends the dialog only once.
    KillTimer(nIDEvent);
    if (nIDEvent == kEndTimer)
        EndDialog(42);
    else if (nIDEvent == kSafetyTimer)
        EndDialog(kSafetyResult);
    CDialogEx::OnTimer(nIDEvent);
}

void TestDialog::OnBnClickedButton() {
    m_events.push_back("clicked");
}

void TestDialog::OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* pInfo = reinterpret_cast<NMLVDISPINFO*>(pNMHDR);
    LVITEMW& item = pInfo->item;
    if ((item.mask & LVIF_TEXT) != 0) {
        m_requestedItems.push_back(item.iItem);
        const std::wstring text = CString("行 " + std::to_string(item.iItem)).Wide();
        // At most cchTextMax - 1 wide characters are copied into the list's buffer; wcsncpy pads a
        // shorter row text out with zeros.
        std::wcsncpy(item.pszText, text.c_str(), static_cast<std::size_t>(item.cchTextMax - 1));
    }
    if ((item.mask & LVIF_IMAGE) != 0) {
        // The image request is answered with a state image instead: INDEXTOSTATEIMAGEMASK shifts
        // the index into the state-image bits, so m_nStateImage 2 gives 0x2000.
        item.mask |= LVIF_STATE;
        item.stateMask = LVIS_STATEIMAGEMASK;
        item.state = INDEXTOSTATEIMAGEMASK(m_nStateImage);
    }
    *pResult = 0;
}

void TestDialog::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    // Stored by value, so the record stays readable after the notification is handled.
    m_itemChanges.push_back(*reinterpret_cast<NMLISTVIEW*>(pNMHDR));
    *pResult = 0;
}

void TestDialog::OnClickList(NMHDR* pNMHDR, LRESULT* pResult) {
    m_clicks.push_back(*reinterpret_cast<NMITEMACTIVATE*>(pNMHDR));
    CPoint point;
    // The cursor position, turned into the list's client coordinates, gives a second view of the
    // clicked row to compare with the notification's own record.
    GetCursorPos(&point);
    m_list.ScreenToClient(&point);
    m_clickHits.push_back(m_list.HitTest(point));
    *pResult = 0;
}

void TestDialog::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
    m_columnClicks.push_back(reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem);
    *pResult = 0;
}
