#pragma once
// Integer types, identifiers and style bits of dialogs, buttons, file dialogs and the application.
#include "platform/Types.h"
#include "platform/window/Messages.h"

#include <cstdint>

using INT_PTR = std::intptr_t;
using LPWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;

// Dialog window styles.
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_SHELLFONT = 0x48;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

// Dialog messages beyond the window layer's.
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr WORD DC_HASDEFID = 0x534B;

// Button styles, messages and commands.
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr UINT BM_CLICK = 0x00F5;

// The framework's help command.
constexpr UINT ID_HELP = 0xE146;

// Restart-manager support flags of the application object.
constexpr DWORD AFX_RESTART_MANAGER_SUPPORT_RESTART = 0x01;

// File dialog flags.
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

// System metrics.
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;

// Common-controls classes.
constexpr DWORD ICC_LISTVIEW_CLASSES = 0x00000001;
constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;
constexpr DWORD ICC_STANDARD_CLASSES = 0x00004000;

// The window classes of dialogs and of the controls this layer offers.
constexpr const char* WC_DIALOG = "#32770";
constexpr const char* WC_BUTTON = "Button";
constexpr const char* WC_LISTVIEW = "SysListView32";

// a * b / c rounded to the nearest integer (halves away from zero), in 64-bit arithmetic;
// -1 when c is 0.
int MulDiv(int nNumber, int nNumerator, int nDenominator);
