// How input that the screen backend reports becomes window messages: capture, hit testing,
// focus, and the PreTranslateMessage walk up the parents.
#include "platform/MessageBox.h"
#include "platform/window/CWnd.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/WindowSystemState.h"

#include <exception>

namespace {

CRect ClientRectOnScreen(HWND hWnd) {
    return CRect(hWnd->ClientOriginOnScreen(), hWnd->ClientSize());
}

HWND TopLevelOf(HWND hWnd) {
    while (hWnd != nullptr && (hWnd->Style() & WS_CHILD) != 0 && hWnd->Parent() != nullptr)
        hWnd = hWnd->Parent();
    return hWnd;
}

// The deepest visible child window of hWnd (or hWnd itself) whose client area holds the point.
HWND HitInside(HWND hWnd, CPoint ptScreen) {
    if ((hWnd->Style() & WS_VISIBLE) == 0 || !ClientRectOnScreen(hWnd).PtInRect(ptScreen))
        return nullptr;
    // Later children lie on top of earlier ones.
    for (auto it = hWnd->Children().rbegin(); it != hWnd->Children().rend(); ++it) {
        if (((*it)->Style() & WS_CHILD) == 0) continue;
        if (HWND hHit = HitInside(*it, ptScreen)) return hHit;
    }
    return hWnd;
}

} // namespace

HWND WindowSystem::WindowFromPoint(CPoint ptScreen, HWND hHint) {
    HWND hHintTop = IsLive(hHint) ? TopLevelOf(hHint) : nullptr;
    if (hHintTop != nullptr) {
        if (HWND hHit = HitInside(hHintTop, ptScreen)) return hHit;
    }
    const std::vector<HWND>& topLevels = WindowState().topLevels;
    for (auto it = topLevels.rbegin(); it != topLevels.rend(); ++it) {
        if (*it == hHintTop) continue;
        if (HWND hHit = HitInside(*it, ptScreen)) return hHit;
    }
    return nullptr;
}

bool WindowSystem::PreTranslate(MSG& msg) {
    try {
        for (HWND h = msg.hwnd; IsLive(h); h = h->Parent()) {
            CWnd* pWnd = h->Owner();
            if (pWnd != nullptr && pWnd->PreTranslateMessage(&msg)) return true;
        }
    } catch (const std::exception& e) {
        AfxMessageBox(CString(e.what()), MB_OK | MB_ICONERROR);
        return true;
    } catch (...) {
        return true;
    }
    return !IsLive(msg.hwnd);
}

void WindowSystem::MouseInput(HWND hReceiver, UINT message, CPoint ptScreen, UINT nFlags) {
    Scope scope;
    HWND hTarget = Capture();
    if (hTarget == nullptr) hTarget = WindowFromPoint(ptScreen, hReceiver);
    // A window not on screen (hidden, as in tests) still takes input sent right at it.
    if (hTarget == nullptr && IsLive(hReceiver) && ClientRectOnScreen(hReceiver).PtInRect(ptScreen))
        hTarget = hReceiver;
    if (hTarget == nullptr) return;
    const CPoint ptClient = ptScreen - hTarget->ClientOriginOnScreen();
    MSG msg{hTarget, message, nFlags, PointToLParam(ptClient), ptScreen};
    if (PreTranslate(msg)) return;
    Send(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

void WindowSystem::WheelInput(HWND hReceiver, short zDelta, CPoint ptScreen, UINT nFlags) {
    Scope scope;
    HWND hTarget = Focus();
    if (hTarget == nullptr) hTarget = WindowFromPoint(ptScreen, hReceiver);
    if (hTarget == nullptr && IsLive(hReceiver)) hTarget = hReceiver;
    if (hTarget == nullptr) return;
    MSG msg{hTarget, WM_MOUSEWHEEL,
            MAKEWPARAM(static_cast<WORD>(nFlags), static_cast<WORD>(zDelta)),
            PointToLParam(ptScreen), ptScreen};
    if (PreTranslate(msg)) return;
    Send(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

void WindowSystem::KeyInput(HWND hReceiver, UINT message, int nVirtKey) {
    Scope scope;
    HWND hTarget = Focus();
    if (hTarget == nullptr && IsLive(hReceiver)) hTarget = hReceiver;
    if (hTarget == nullptr) return;
    // Repeat count 1; a release also carries the previous-state and transition bits.
    const LPARAM lParam = message == WM_KEYUP ? static_cast<LPARAM>(0xC0000001u) : 1;
    MSG msg{hTarget, message, static_cast<WPARAM>(nVirtKey), lParam, CPoint()};
    if (PreTranslate(msg)) return;
    Send(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}
