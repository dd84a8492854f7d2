#pragma once
// A window as a C++ object: creation, subclassing, geometry, visibility, focus, capture, timers,
// the window DC, messages dispatched through the message maps, and the default handlers.
#include "platform/CString.h"
#include "platform/gdi/Geometry.h"
#include "platform/window/CCmdTarget.h"
#include "platform/window/Messages.h"
#include "platform/window/WindowFunctions.h"

class CDC;

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    HWND m_hWnd = nullptr;

    CWnd() = default;
    // Destroys the window if it still exists (its messages then reach CWnd's handlers only).
    ~CWnd() override;

    HWND GetSafeHwnd() const { return m_hWnd; }

    // A generic window (className null) or one of a registered class; TRUE on success.
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                        const CRect& rect, CWnd* pParentWnd, UINT nID);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                  const CRect& rect, CWnd* pParentWnd, UINT nID);
    virtual BOOL DestroyWindow();

    // Binds an existing window to this object: afterwards its messages reach this WindowProc.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    // Gives the window back to its previous owner; returns it.
    HWND UnsubclassWindow();

    // The object bound to hWnd, or a wrapper kept with the window; null for no window.
    static CWnd* FromHandle(HWND hWnd);
    // The object bound to hWnd by Create or subclassing; null when none.
    static CWnd* FromHandlePermanent(HWND hWnd);

    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;
    CWnd* GetParent() const;

    // Client rectangle: (0, 0, width, height).
    void GetClientRect(LPRECT lpRect) const;
    // Window rectangle in screen coordinates.
    void GetWindowRect(LPRECT lpRect) const;
    // Moves and sizes the window (coordinates of the parent's client area, screen for top-levels).
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(const CRect& rect, BOOL bRepaint = TRUE);
    void ScreenToClient(CPoint* lpPoint) const;
    void ClientToScreen(CPoint* lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void ClientToScreen(LPRECT lpRect) const;

    // SW_SHOW or SW_HIDE; returns whether the window was visible before.
    BOOL ShowWindow(int nCmdShow);
    // TRUE only when this window and all its parents are shown.
    BOOL IsWindowVisible() const;

    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // Removes, then adds style bits; TRUE when the style changed. nFlags is accepted and ignored.
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    // Lets files be dropped on the window (WS_EX_ACCEPTFILES): each drop sends WM_DROPFILES.
    void DragAcceptFiles(BOOL bAccept = TRUE);

    // Gives this window the keyboard focus; returns the window that had it (null when none).
    CWnd* SetFocus();
    static CWnd* GetFocus();
    // Sends all mouse messages to this window until ReleaseCapture; returns the previous captor.
    CWnd* SetCapture();
    static CWnd* GetCapture();
    // Ends any mouse capture (same as the free function); TRUE.
    BOOL ReleaseCapture();

    // Starts (or restarts) a timer posting WM_TIMER with nIDEvent every nElapse ms (at least
    // 10). Returns nIDEvent, or 0 when there is no window, nIDEvent is 0 or lpfnTimer is not null
    // (timer callbacks are not offered: every timer reports through WM_TIMER).
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // The window DC: draws on the client surface, which is what the screen shows. The same
    // object on every call until ReleaseDC. Null without a window.
    CDC* GetDC();
    // Gives the window DC back (it is deleted); 1 when pDC was this window's DC, else 0.
    int ReleaseDC(CDC* pDC);

    // Marks the whole client area for WM_PAINT, which comes on the next repaint or UpdateWindow.
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(const CRect* lpRect, BOOL bErase = TRUE);
    // Sends WM_PAINT now if part of the client area is marked.
    void UpdateWindow();

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    void SetWindowText(const CString& text);
    CString GetWindowText() const;
    void GetWindowText(CString& text) const;

    // Dispatches through the message maps (derived class first); unhandled messages go to
    // DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default processing of the message now being handled.
    LRESULT Default();
    // The window class's processing of a message.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Routes WM_COMMAND to the command map; TRUE when handled.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // Routes WM_NOTIFY to the notification map; TRUE when handled.
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Called with input messages for this window and its parents before dispatch, innermost
    // first; TRUE swallows the message (dialogs take Enter and Escape here).
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Called just before the window is bound to this object by subclassing.
    virtual void PreSubclassWindow();
    // Called after the window is gone and this object is detached from it.
    virtual void PostNcDestroy();

protected:
    // Finds the map entry for the message and calls it; TRUE when a handler ran.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    // Default handlers: each does the default processing of its message (Default()).
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnSize(UINT nType, int cx, int cy);

    DECLARE_MESSAGE_MAP()
};
