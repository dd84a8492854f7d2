#pragma once
// The default procedure of the static window class.
#include "platform/window/WindowTypes.h"

// Of the SS_BLACKRECT kind the control paints its whole client area black on WM_PAINT; every
// other message gets the generic default processing.
LRESULT StaticControlProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
