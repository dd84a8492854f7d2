#pragma once
// The default procedures of the dialog, button and list-view window classes.
#include "platform/window/WindowTypes.h"

// Dialog: the close box (WM_CLOSE) becomes IDCANCEL; DM_GETDEFID names the default push button.
LRESULT DialogWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Button: BM_CLICK on an enabled push button sends WM_COMMAND with BN_CLICKED to the parent.
LRESULT ButtonWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// List view: the screen side draws and handles input; messages get the generic processing.
LRESULT ListViewWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Whether the window is a push button (the Button class, push-button style).
bool IsPushButton(HWND hWnd);
// The enabled default push button among the dialog's controls; null when none.
HWND FindDefaultPushButton(HWND hDialog);
