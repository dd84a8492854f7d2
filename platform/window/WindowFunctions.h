#pragma once
// The window services that are plain functions: cursor, keys, capture, creation by class name.
#include "platform/gdi/Color.h"
#include "platform/window/WindowTypes.h"

// The mouse cursor's position in screen coordinates; FALSE (and *lpPoint untouched) when unknown.
BOOL GetCursorPos(CPoint* lpPoint);
// High bit set while the key is held down. Known keys: VK_CONTROL, VK_SHIFT, VK_MENU and the
// mouse buttons VK_LBUTTON, VK_RBUTTON, VK_MBUTTON; any other key reads as up.
SHORT GetAsyncKeyState(int vKey);
// Ends any mouse capture; TRUE.
BOOL ReleaseCapture();
// TRUE when hWnd names a window that exists.
BOOL IsWindow(HWND hWnd);

// Makes a window of a registered class with no C++ object attached (dialog controls are made
// this way and bound to member objects later by subclassing). Null on failure.
HWND CreateWindowEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, UINT nID);
// Sends a message to a window through its C++ object's WindowProc (or its class procedure).
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Queues a message for the window; FALSE when the window does not exist.
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// The default processing of a message for a window: its class procedure's, else DefWindowProc's.
LRESULT CallWindowClassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// What any window does with a message nobody handles.
LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Registers (or replaces) a window class: its default procedure and the colour its client area
// is erased with before WM_PAINT. The screen backend decides what native widget shows it.
// Returns FALSE for an empty name or a null procedure.
BOOL RegisterWindowClass(LPCTSTR lpszClassName, WNDPROC lpfnDefaultProc,
                         COLORREF crBackground = RGB(240, 240, 240));

// The class names this layer registers.
constexpr const char* WC_GENERIC = "TintariumWindow"; // a plain window (also used when none given)
constexpr const char* WC_STATIC = "Static";
