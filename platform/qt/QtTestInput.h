#pragma once
// Test support: real input events delivered through Qt to a window, so tests drive the same
// path as a user without including Qt. Each call returns once Qt has delivered the event.
#include "platform/window/CWnd.h"

namespace QtTestInput {

// A mouse event on the window: message is WM_LBUTTONDOWN/UP, WM_RBUTTONDOWN/UP,
// WM_MBUTTONDOWN/UP or WM_MOUSEMOVE; point in the window's client coordinates; flags are the
// MK_ buttons and keys held (MK_CONTROL and MK_SHIFT become keyboard modifiers). Returns false
// for an unknown message or a window that does not exist.
bool SendMouse(CWnd* pWnd, UINT message, CPoint client, UINT flags = 0);
// A wheel event over the window: delta in 120ths of a notch, position in screen coordinates.
bool SendWheel(CWnd* pWnd, short delta, CPoint screen, UINT flags = 0);
// Moves the real mouse cursor (GetCursorPos reads it back).
void SetCursorPos(CPoint screen);
// Presses or releases a key on the window that has the focus (VK_CONTROL, VK_SHIFT, VK_RETURN,
// VK_ESCAPE, arrows ...); modifier keys change what GetAsyncKeyState reports.
bool SendKey(int vKey, bool bDown);
// The screen rectangle of the top-level window that holds pWnd, its frame included; false when
// the window does not exist.
bool WindowFrame(CWnd* pWnd, CRect* pFrame);
// The available area of the primary screen (what panels leave free); empty when there is none.
CRect AvailableScreenRect();

} // namespace QtTestInput
