#pragma once
// The native side of a window, implemented by a screen backend (the Qt one in platform/qt/).
// It holds what every window has (class, text, style, id, parent, children, client surface, the
// window DC) and asks the backend for what only the screen can do. Only platform/ uses it.
// Everyone reads the record through const accessors; WindowSystem alone changes it, through its
// own calls that say what may change (creation and destruction, binding the receiving object,
// visibility, style, text, painting), so the record always agrees with the screen.
#include "platform/CString.h"
#include "platform/gdi/Color.h"
#include "platform/gdi/PixelSurface.h"
#include "platform/window/WindowTypes.h"
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDC;

// What a window is created with; the rectangle is relative to the parent's client area (screen
// coordinates for a top-level window) and gives the client area of a top-level window.
struct WindowCreateParams {
    std::string className;
    CString windowName;
    DWORD style = 0;
    DWORD exStyle = 0;
    CRect rect;
    HWND parent = nullptr;
    UINT id = 0;
};

class NativeWindow {
public:
    explicit NativeWindow(const WindowCreateParams& params);
    virtual ~NativeWindow();
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    // --- What the backend does on the screen ---
    // Places the window: rectangle relative to the parent's client area (screen for top-levels).
    virtual void SetGeometry(const CRect& rect) = 0;
    // The client area's size, and its top-left corner in screen coordinates.
    virtual CSize ClientSize() const = 0;
    virtual CPoint ClientOriginOnScreen() const = 0;
    virtual void SetShown(bool bShown) = 0;
    // Asks the screen to show this part of the client surface again (soon, not now).
    virtual void RequestRepaint(const CRect& rcClient) = 0;
    virtual void TakeFocus() = 0;
    // Starts (or restarts) the timer with this id; WindowSystem::TimerFired reports each tick.
    virtual void StartTimer(UINT_PTR nIDEvent, UINT nElapse) = 0;
    virtual bool StopTimer(UINT_PTR nIDEvent) = 0;
    // Queues a message for later delivery through WindowSystem::DeliverPosted.
    virtual void Post(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual void TextChanged() = 0;
    virtual void StyleChanged(DWORD oldStyle) = 0;
    // Tears the screen side down; called once, when the window is destroyed. The backend must
    // stay safe to return into (it may be inside one of its own event handlers).
    virtual void Dispose() = 0;

    // --- What every window has; kept by the window layer ---
    const std::string& ClassName() const { return m_className; }
    WNDPROC ClassProc() const { return m_classProc; }
    COLORREF ClassBackground() const { return m_crBackground; }

    // --- The window's record; read here, changed only by WindowSystem ---
    HWND Parent() const { return m_parent; }
    // In creation order, which is also bottom-to-top z order.
    const std::vector<HWND>& Children() const { return m_children; }
    const CString& Text() const { return m_text; }
    DWORD Style() const { return m_style; }
    DWORD ExStyle() const { return m_exStyle; }
    UINT Id() const { return m_id; }
    // The C++ object that receives this window's messages; null when none is bound.
    CWnd* Owner() const { return m_pPermanent; }
    // The client area's pixels, which the screen shows; painting draws into them.
    const std::shared_ptr<PixelSurface>& Surface() const { return m_surface; }
    // DestroyWindow has begun: the window takes no new children, focus, timers or painting.
    bool IsDestroying() const { return m_bDestroying; }

private:
    // The window system keeps the record consistent with the screen and the window tree
    // (visibility, parent and child links, owner, painting), so it alone changes it.
    friend class WindowSystem;

    void SetClass(WNDPROC proc, COLORREF crBackground) {
        m_classProc = proc;
        m_crBackground = crBackground;
    }

    HWND m_parent = nullptr;
    std::vector<HWND> m_children;
    CString m_text;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    UINT m_id = 0;
    CWnd* m_pPermanent = nullptr;
    std::unique_ptr<CWnd> m_pTemporary; // a handle-only wrapper made by CWnd::FromHandle
    std::shared_ptr<PixelSurface> m_surface;
    std::unique_ptr<CDC> m_windowDC; // the window DC, made by GetDC and kept until ReleaseDC
    CRect m_rcInvalid;               // client area waiting for WM_PAINT; empty when none
    bool m_bDestroying = false;

    std::string m_className;
    WNDPROC m_classProc = nullptr;
    COLORREF m_crBackground = 0;
};
