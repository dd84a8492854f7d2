/*
 * Implements the plain-function window API as thin wrappers: cursor and key queries go to the
 * installed backend, while creation, messaging and liveness go to WindowSystem. Without a backend,
 * the queries report failure or key-up. DefWindowProc ends default processing when a class has no
 * procedure of its own.
 */
#include "platform/window/WindowFunctions.h"

#include "platform/window/Messages.h"
#include "platform/window/WindowBackend.h"
#include "platform/window/WindowClassRegistry.h"
#include "platform/window/WindowSystem.h"

#include <limits>

BOOL GetCursorPos(CPoint* lpPoint) {
    WindowBackend* pBackend = GetWindowBackend();
    if (lpPoint == nullptr || pBackend == nullptr) return FALSE;
    // The point is read into a local, so a failed backend read leaves *lpPoint as it was.
    CPoint point;
    if (!pBackend->CursorPos(&point)) return FALSE;
    *lpPoint = point;
    return TRUE;
}

SHORT GetAsyncKeyState(int vKey) {
    WindowBackend* pBackend = GetWindowBackend();
    if (pBackend == nullptr || !pBackend->IsKeyDown(vKey)) return 0;
    // The minimum SHORT has only bit 15 set, so callers testing the sign or 0x8000 see the key as
    // down; the low bit is never set.
    return std::numeric_limits<SHORT>::min(); // only the high bit: down now
}

BOOL ReleaseCapture() {
    WindowSystem::ReleaseCapture();
    return TRUE;
}

BOOL IsWindow(HWND hWnd) {
    return WindowSystem::IsLive(hWnd) ? TRUE : FALSE;
}

HWND CreateWindowEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, UINT nID) {
    WindowCreateParams params;
    // A null class name becomes empty, which the registry treats as the generic class.
    params.className = lpszClassName != nullptr ? lpszClassName : "";
    params.windowName = CString(lpszWindowName);
    params.style = dwStyle;
    params.exStyle = dwExStyle;
    // Width and height become an absolute rectangle; e.g. x 10 and nWidth 100 give left 10, right
    // 110.
    params.rect = CRect(x, y, x + nWidth, y + nHeight);
    params.parent = hWndParent;
    params.id = nID;
    return WindowSystem::Create(params, nullptr);
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return WindowSystem::Send(hWnd, message, wParam, lParam);
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A window already inside DestroyWindow refuses posts, so nothing is queued for a handle that
    // is going away.
    if (!WindowSystem::IsLive(hWnd) || hWnd->IsDestroying()) return FALSE;
    hWnd->Post(message, wParam, lParam);
    return TRUE;
}

LRESULT CallWindowClassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!WindowSystem::IsLive(hWnd)) return 0;
    WNDPROC pfnProc = hWnd->ClassProc();
    if (pfnProc == nullptr) return DefWindowProc(hWnd, message, wParam, lParam);
    return pfnProc(hWnd, message, wParam, lParam);
}

LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!WindowSystem::IsLive(hWnd)) return 0;
    switch (message) {
    case WM_CLOSE:
        // Closing destroys the window by default; a WindowProc that handles WM_CLOSE without
        // calling the default keeps it.
        WindowSystem::Destroy(hWnd);
        return 0;
    case WM_MOUSEWHEEL:
        // A wheel turn nobody used goes on to the parent, so a scrollable container can take it.
        if ((hWnd->Style() & WS_CHILD) != 0 && hWnd->Parent() != nullptr)
            return WindowSystem::Send(hWnd->Parent(), message, wParam, lParam);
        return 0;
    default:
        return 0;
    }
}

BOOL RegisterWindowClass(LPCTSTR lpszClassName, WNDPROC lpfnDefaultProc, COLORREF crBackground) {
    if (lpszClassName == nullptr) return FALSE;
    return WindowClassRegistry::Register(lpszClassName, lpfnDefaultProc, crBackground) ? TRUE
                                                                                       : FALSE;
}
