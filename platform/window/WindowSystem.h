#pragma once
// The window manager inside the window layer: the live windows, their creation and destruction,
// message dispatch (exceptions from handlers end in a message box), focus, capture, painting
// and the routing of input that the screen backend reports. Used by CWnd and by backends only.
#include "platform/window/NativeWindow.h"
#include <vector>

class WindowSystem {
public:
    // Opened by every entry from the event loop; windows destroyed meanwhile are freed when the
    // outermost scope closes, so no caller up the stack is left holding a freed window.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // --- Lifecycle ---
    // Makes a window, binds pOwner (may be null) to it and sends WM_CREATE, WM_SIZE, the first
    // WM_PAINT and, for a visible top-level window, WM_SHOWWINDOW. Null on failure.
    static HWND Create(const WindowCreateParams& params, CWnd* pOwner);
    // Sends WM_DESTROY to the window and then its children, then detaches and frees them all.
    static void Destroy(HWND hWnd);
    static bool IsLive(HWND hWnd);
    // The direct child with this id; null when none.
    static HWND FindChild(HWND hParent, UINT nID);

    // --- The window record ---
    // Binds pWnd as the receiver of a live window's messages; false when the window is being
    // destroyed or another object is bound already.
    static bool Bind(HWND hWnd, CWnd* pWnd);
    // Unbinds pWnd if it is the window's receiver.
    static void Unbind(HWND hWnd, CWnd* pWnd);
    // A handle-only wrapper for a window with no bound receiver, kept until the window goes.
    static CWnd* HandleWrapper(HWND hWnd);
    // Sets the text and tells the backend; nothing happens for a window that does not exist.
    static void SetText(HWND hWnd, const CString& text);
    // Removes then adds style bits and tells the backend; false when nothing changed.
    static bool ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd);
    // The same for the extended style; the window hears of it as a style change.
    static bool ModifyExStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd);

    // --- Messages ---
    // Calls the window's WindowProc (or its class procedure); an exception escaping it is shown
    // with AfxMessageBox and the result is 0. Nothing happens for a window that does not exist.
    static LRESULT Send(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    // The message the innermost dispatch is handling; null outside any dispatch.
    static const MSG* CurrentMessage();

    // --- State ---
    static HWND Focus();
    static HWND SetFocus(HWND hWnd); // returns the previous focus window
    static HWND Capture();
    static HWND SetCapture(HWND hWnd); // returns the previous captor
    static void ReleaseCapture();
    static bool IsVisible(HWND hWnd);        // the window and all its parents shown
    static bool Show(HWND hWnd, bool bShow); // returns whether it was visible
    static void Move(HWND hWnd, const CRect& rect, bool bRepaint);
    // The window DC, made on first use and kept until ReleaseDC.
    static CDC* GetDC(HWND hWnd);
    static bool ReleaseDC(HWND hWnd, CDC* pDC);

    // --- Painting ---
    // Marks part of the client area (all of it for null) for WM_PAINT and asks for a repaint.
    static void Invalidate(HWND hWnd, const CRect* pRect);
    // Erases the marked part with the class background and sends WM_PAINT, if anything is marked.
    static void UpdateWindow(HWND hWnd);

    // --- Reports from the screen backend ---
    // A mouse button or move; the message goes to the captor, else to the window under the
    // point (none: dropped), with client coordinates.
    static void MouseInput(HWND hReceiver, UINT message, CPoint ptScreen, UINT nFlags);
    // A wheel turn; the message goes to the focus window (else the window under the point).
    static void WheelInput(HWND hReceiver, short zDelta, CPoint ptScreen, UINT nFlags);
    // A key press or release (WM_KEYDOWN or WM_KEYUP); it goes to the focus window.
    static void KeyInput(HWND hReceiver, UINT message, int nVirtKey);
    static void FocusGained(HWND hWnd);
    // The client size may have changed: the surface follows, WM_SIZE and WM_PAINT are sent.
    static void Resized(HWND hWnd);
    // The screen is about to show the window: marked areas are painted first.
    static void PaintPending(HWND hWnd);
    static void TimerFired(HWND hWnd, UINT_PTR nIDEvent);
    static void DeliverPosted(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    // The user asked to close a top-level window: WM_CLOSE (by default, DestroyWindow).
    static void CloseRequested(HWND hWnd);

    // The visible window whose client area holds the screen point, deepest child first.
    static HWND WindowFromPoint(CPoint ptScreen, HWND hHint);
    static std::vector<HWND> TopLevelWindows();

private:
    static bool PreTranslate(MSG& msg);
    static void FreeDestroyed();
};
