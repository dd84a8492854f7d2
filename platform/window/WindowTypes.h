#pragma once
// Handles, notification records and the packing helpers that window messages are written in.
#include "platform/Types.h"
#include "platform/gdi/Geometry.h"

class NativeWindow;
class CWnd;

// A window handle: the native window behind a CWnd, or null.
using HWND = NativeWindow*;
// Icons and cursors are opaque handles; the dialog layer defines what they point at.
using HICON = struct IconObject*;
using HCURSOR = HICON;
using HINSTANCE = void*;
using LPCTSTR = const char*;
using LPRECT = CRect*;

// The default procedure of a window class: what a window does with a message it does not handle.
using WNDPROC = LRESULT (*)(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// The header of every WM_NOTIFY record: which control sent it and what happened.
struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};

// A message as it travels through the queue (handed to PreTranslateMessage).
struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    CPoint pt; // cursor position in screen coordinates when the message was made
};

constexpr WORD LOWORD(std::uintptr_t v) {
    return static_cast<WORD>(v & 0xFFFF);
}
constexpr WORD HIWORD(std::uintptr_t v) {
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) {
    return static_cast<WPARAM>(lo) | (static_cast<WPARAM>(hi) << 16);
}
// Packs two 16-bit halves; signed coordinates keep their sign through GET_X_LPARAM/GET_Y_LPARAM.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
    return static_cast<LPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
constexpr int GET_X_LPARAM(LPARAM lp) {
    return static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lp)));
}
constexpr int GET_Y_LPARAM(LPARAM lp) {
    return static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lp)));
}
constexpr SHORT GET_WHEEL_DELTA_WPARAM(WPARAM wp) {
    return static_cast<SHORT>(HIWORD(wp));
}
constexpr WORD GET_KEYSTATE_WPARAM(WPARAM wp) {
    return LOWORD(wp);
}
// A point packed into an LPARAM as mouse messages carry it.
constexpr LPARAM PointToLParam(CPoint pt) {
    return MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
}
