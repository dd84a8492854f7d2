/*
 * Wraps a window handle in a CWnd object and forwards geometry, style, focus, capture, timer,
 * painting and text calls to WindowSystem. Most of these return zero, null or empty when the
 * handle is not live. Messages enter through WindowProc, which tries OnWndMsg first. Commands and
 * notifications go through OnCommand and OnNotify to the command map, other messages go to the
 * first matching map entry, and anything unhandled goes to DefWindowProc. The default handlers
 * call Default, which replays the message being processed through the window class's procedure.
 */
#include "platform/window/CWnd.h"

#include "platform/gdi/CDC.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::~CWnd() {
    if (m_hWnd != nullptr) WindowSystem::Destroy(m_hWnd);
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const CRect& rect,
                  CWnd* pParentWnd, UINT nID) {
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const CRect& rect, CWnd* pParentWnd, UINT nID) {
    // An object binds to at most one window, so calling Create on an object that already has one
    // fails and leaves that window untouched.
    if (m_hWnd != nullptr) return FALSE;
    WindowCreateParams params;
    // A null class name is passed on as an empty string, the generic-window case.
    params.className = lpszClassName != nullptr ? lpszClassName : "";
    params.windowName = CString(lpszWindowName);
    params.style = dwStyle;
    params.exStyle = dwExStyle;
    params.rect = rect;
    params.parent = pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr;
    params.id = nID;
    // A parent object that has no window of its own is refused rather than treated as no parent.
    if (pParentWnd != nullptr && params.parent == nullptr) return FALSE;
    return WindowSystem::Create(params, this) != nullptr ? TRUE : FALSE;
}

BOOL CWnd::DestroyWindow() {
    if (m_hWnd == nullptr) return FALSE;
    WindowSystem::Destroy(m_hWnd);
    return TRUE;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    // Refuses a window that is not live, is being destroyed or is already owned by an object; this
    // object must not have a window yet.
    if (m_hWnd != nullptr || !WindowSystem::IsLive(hWnd) || hWnd->IsDestroying() ||
        hWnd->Owner() != nullptr)
        return FALSE;
    m_hWnd = hWnd;
    // PreSubclassWindow runs with m_hWnd already set but before Bind, so an override can inspect
    // the window before its messages are routed here.
    PreSubclassWindow();
    WindowSystem::Bind(hWnd, this);
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (pParent == nullptr) return FALSE;
    HWND hWnd = WindowSystem::FindChild(pParent->m_hWnd, nID);
    return hWnd != nullptr ? SubclassWindow(hWnd) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    HWND hWnd = m_hWnd;
    if (hWnd == nullptr) return nullptr;
    // Unbind is told which object is letting go. m_hWnd is then cleared so that the destructor
    // will not destroy the window being handed back.
    WindowSystem::Unbind(hWnd, this);
    m_hWnd = nullptr;
    return hWnd;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!WindowSystem::IsLive(hWnd)) return nullptr;
    // A window with an owning object yields that object; any other live window yields the wrapper
    // WindowSystem keeps for it.
    if (hWnd->Owner() != nullptr) return hWnd->Owner();
    return WindowSystem::HandleWrapper(hWnd);
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    return WindowSystem::IsLive(hWnd) ? hWnd->Owner() : nullptr;
}

CWnd* CWnd::GetDlgItem(int nID) const {
    return FromHandle(WindowSystem::FindChild(m_hWnd, static_cast<UINT>(nID)));
}

int CWnd::GetDlgCtrlID() const {
    return WindowSystem::IsLive(m_hWnd) ? static_cast<int>(m_hWnd->Id()) : 0;
}

CWnd* CWnd::GetParent() const {
    return WindowSystem::IsLive(m_hWnd) ? FromHandle(m_hWnd->Parent()) : nullptr;
}

void CWnd::GetClientRect(LPRECT lpRect) const {
    if (lpRect == nullptr) return;
    // The rectangle is emptied first, so a window that is not live reports (0, 0, 0, 0) rather
    // than leaving the caller's values.
    lpRect->SetRectEmpty();
    if (!WindowSystem::IsLive(m_hWnd)) return;
    const CSize size = m_hWnd->ClientSize();
    lpRect->SetRect(0, 0, size.cx, size.cy);
}

void CWnd::GetWindowRect(LPRECT lpRect) const {
    if (lpRect == nullptr) return;
    lpRect->SetRectEmpty();
    // Built from the client origin on screen and the client size, so any frame is left out. For
    // example, origin (100, 50) and size 200x80 give (100, 50, 300, 130).
    if (!WindowSystem::IsLive(m_hWnd)) return;
    *lpRect = CRect(m_hWnd->ClientOriginOnScreen(), m_hWnd->ClientSize());
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    // Width and height are turned into right and bottom edges: MoveWindow(10, 20, 100, 50) asks
    // for (10, 20, 110, 70).
    WindowSystem::Move(m_hWnd, CRect(x, y, x + nWidth, y + nHeight), bRepaint != FALSE);
}

void CWnd::MoveWindow(const CRect& rect, BOOL bRepaint) {
    WindowSystem::Move(m_hWnd, rect, bRepaint != FALSE);
}

void CWnd::ScreenToClient(CPoint* lpPoint) const {
    // Subtracts the client area's screen origin. With origin (100, 50), screen point (130, 70)
    // becomes (30, 20); ClientToScreen adds the origin back.
    if (lpPoint != nullptr && WindowSystem::IsLive(m_hWnd))
        *lpPoint -= m_hWnd->ClientOriginOnScreen();
}

void CWnd::ClientToScreen(CPoint* lpPoint) const {
    if (lpPoint != nullptr && WindowSystem::IsLive(m_hWnd))
        *lpPoint += m_hWnd->ClientOriginOnScreen();
}

void CWnd::ScreenToClient(LPRECT lpRect) const {
    if (lpRect != nullptr && WindowSystem::IsLive(m_hWnd)) {
        const CPoint origin = m_hWnd->ClientOriginOnScreen();
        lpRect->OffsetRect(-origin.x, -origin.y);
    }
}

void CWnd::ClientToScreen(LPRECT lpRect) const {
    if (lpRect != nullptr && WindowSystem::IsLive(m_hWnd))
        lpRect->OffsetRect(m_hWnd->ClientOriginOnScreen());
}

BOOL CWnd::ShowWindow(int nCmdShow) {
    // Every command other than SW_HIDE is treated as a request to show.
    return WindowSystem::Show(m_hWnd, nCmdShow != SW_HIDE) ? TRUE : FALSE;
}

BOOL CWnd::IsWindowVisible() const {
    return WindowSystem::IsVisible(m_hWnd) ? TRUE : FALSE;
}

DWORD CWnd::GetStyle() const {
    return WindowSystem::IsLive(m_hWnd) ? m_hWnd->Style() : 0;
}

DWORD CWnd::GetExStyle() const {
    return WindowSystem::IsLive(m_hWnd) ? m_hWnd->ExStyle() : 0;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT /*nFlags*/) {
    return WindowSystem::ModifyStyle(m_hWnd, dwRemove, dwAdd) ? TRUE : FALSE;
}

void CWnd::DragAcceptFiles(BOOL bAccept) {
    // Accepting adds WS_EX_ACCEPTFILES and removes nothing; refusing removes it and adds nothing.
    WindowSystem::ModifyExStyle(m_hWnd, bAccept ? 0 : WS_EX_ACCEPTFILES,
                                bAccept ? WS_EX_ACCEPTFILES : 0);
}

CWnd* CWnd::SetFocus() {
    // Without a live window the focus stays where it is and null is returned.
    if (!WindowSystem::IsLive(m_hWnd)) return nullptr;
    return FromHandle(WindowSystem::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus() {
    return FromHandle(WindowSystem::Focus());
}

CWnd* CWnd::SetCapture() {
    return FromHandle(WindowSystem::SetCapture(m_hWnd));
}

CWnd* CWnd::GetCapture() {
    return FromHandle(WindowSystem::Capture());
}

BOOL CWnd::ReleaseCapture() {
    return ::ReleaseCapture();
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer) {
    constexpr UINT kMinimumElapse = 10;
    constexpr UINT kMaximumElapse = 0x7FFFFFFF;
    if (!WindowSystem::IsLive(m_hWnd) || m_hWnd->IsDestroying() || nIDEvent == 0 ||
        lpfnTimer != nullptr)
        return 0;
    // The interval is clamped to 10..0x7FFFFFFF ms, so SetTimer(1, 0, nullptr) fires every 10 ms.
    nElapse = std::clamp(nElapse, kMinimumElapse, kMaximumElapse);
    m_hWnd->StartTimer(nIDEvent, nElapse);
    return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    if (!WindowSystem::IsLive(m_hWnd)) return FALSE;
    return m_hWnd->StopTimer(nIDEvent) ? TRUE : FALSE;
}

CDC* CWnd::GetDC() {
    return WindowSystem::GetDC(m_hWnd);
}

int CWnd::ReleaseDC(CDC* pDC) {
    return WindowSystem::ReleaseDC(m_hWnd, pDC) ? 1 : 0;
}

// The erase flag is ignored. A null rectangle asks WindowSystem to mark the whole client area.
void CWnd::Invalidate(BOOL /*bErase*/) {
    WindowSystem::Invalidate(m_hWnd, nullptr);
}

void CWnd::InvalidateRect(const CRect* lpRect, BOOL /*bErase*/) {
    WindowSystem::Invalidate(m_hWnd, lpRect);
}

void CWnd::UpdateWindow() {
    WindowSystem::UpdateWindow(m_hWnd);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return WindowSystem::Send(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SetWindowText(const CString& text) {
    WindowSystem::SetText(m_hWnd, text);
}

CString CWnd::GetWindowText() const {
    return WindowSystem::IsLive(m_hWnd) ? m_hWnd->Text() : CString();
}

void CWnd::GetWindowText(CString& text) const {
    text = GetWindowText();
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT lResult = 0;
    // Returning FALSE from OnWndMsg is how a message with no handler still gets the window class's
    // processing.
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    // WM_COMMAND and WM_NOTIFY never reach the plain lookup below, because they are matched by
    // code and id. A handled command always reports 0.
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam)) return FALSE;
        *pResult = 0;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        LRESULT lResult = 0;
        if (!OnNotify(wParam, lParam, &lResult)) return FALSE;
        *pResult = lResult;
        return TRUE;
    }
    // Code and id are passed as 0 because FindMessageEntry ignores them for other messages. The
    // thunk writes its own result.
    const MessageMapEntry* pEntry = FindMessageEntry(message, 0, 0);
    if (pEntry == nullptr) return FALSE;
    pEntry->pfnThunk(this, wParam, lParam, pResult);
    return TRUE;
}

LRESULT CWnd::Default() {
    const MSG* pMsg = WindowSystem::CurrentMessage();
    // Default acts only on the message WindowSystem reports as current, and only when it was
    // addressed to this window; otherwise it does nothing and returns 0.
    if (pMsg == nullptr || pMsg->hwnd != m_hWnd) return 0;
    return DefWindowProc(pMsg->message, pMsg->wParam, pMsg->lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowClassProc(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM /*lParam*/) {
    // The id is wParam's low word and the code its high word, so wParam 0x00010065 gives id 101
    // and code 1.
    return OnCmdMsg(LOWORD(wParam), HIWORD(wParam));
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    // The sender's NMHDR arrives in lParam. Its code and idFrom select the entry; wParam is only
    // passed on to the thunk.
    const NMHDR* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader == nullptr) return FALSE;
    const MessageMapEntry* pEntry =
        FindMessageEntry(WM_NOTIFY, pHeader->code, static_cast<UINT>(pHeader->idFrom));
    if (pEntry == nullptr) return FALSE;
    LRESULT lResult = 0;
    pEntry->pfnThunk(this, wParam, lParam, &lResult);
    // The result is written only when a handler ran, so an unhandled notification leaves *pResult
    // as the caller set it.
    if (pResult != nullptr) *pResult = lResult;
    return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG* /*pMsg*/) {
    return FALSE;
}

void CWnd::PreSubclassWindow() {}

void CWnd::PostNcDestroy() {}

// Each default handler ignores its arguments and replays, through Default, the message that
// reached it via the map.
void CWnd::OnPaint() {
    Default();
}
void CWnd::OnTimer(UINT_PTR /*nIDEvent*/) {
    Default();
}
void CWnd::OnLButtonDown(UINT /*nFlags*/, CPoint /*point*/) {
    Default();
}
void CWnd::OnLButtonUp(UINT /*nFlags*/, CPoint /*point*/) {
    Default();
}
void CWnd::OnMButtonDown(UINT /*nFlags*/, CPoint /*point*/) {
    Default();
}
void CWnd::OnMButtonUp(UINT /*nFlags*/, CPoint /*point*/) {
    Default();
}
void CWnd::OnRButtonDown(UINT /*nFlags*/, CPoint /*point*/) {
    Default();
}
void CWnd::OnRButtonUp(UINT /*nFlags*/, CPoint /*point*/) {
    Default();
}
void CWnd::OnMouseMove(UINT /*nFlags*/, CPoint /*point*/) {
    Default();
}
BOOL CWnd::OnMouseWheel(UINT /*nFlags*/, short /*zDelta*/, CPoint /*pt*/) {
    // The class procedure's LRESULT is narrowed to the BOOL the wheel handler returns.
    return static_cast<BOOL>(Default());
}
void CWnd::OnShowWindow(BOOL /*bShow*/, UINT /*nStatus*/) {
    Default();
}
HCURSOR CWnd::OnQueryDragIcon() {
    return reinterpret_cast<HCURSOR>(Default());
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnClose() {
    Default();
}
void CWnd::OnSize(UINT /*nType*/, int /*cx*/, int /*cy*/) {
    Default();
}
