#pragma once
// What dialogs need of the screen beyond plain windows: fonts and their metrics, window icons,
// modal event loops and the busy cursor. The Qt backend (platform/qt/dialog/) installs itself.
#include "platform/CString.h"
#include "platform/dialog/DialogUnits.h"
#include "platform/window/WindowTypes.h"

class DialogBackend {
public:
    virtual ~DialogBackend() = default;

    // The base units of a font (the family as a template names it; size in points).
    virtual DialogBaseUnits MeasureFont(const CString& fontName, int nPointSize) = 0;
    // Sets the font of a window; its controls created afterwards inherit it.
    virtual void SetFont(HWND hWnd, const CString& fontName, int nPointSize) = 0;
    // Sets a top-level window's icons (either may be null).
    virtual void SetIcons(HWND hWnd, HICON hBigIcon, HICON hSmallIcon) = 0;
    virtual bool IsMinimized(HWND hWnd) = 0;
    // Makes the top-level window block input to the program's other windows while shown.
    virtual void MakeModal(HWND hWnd) = 0;
    // Runs the event loop until bDone is true or the window no longer exists.
    virtual void RunModalLoop(HWND hWnd, const bool& bDone) = 0;
    // Has running modal loops check their condition now.
    virtual void WakeModalLoops() = 0;
    // Shows the busy cursor until the matching End (calls nest).
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
};

// Installs the backend (null removes it) and returns the previous one.
DialogBackend* SetDialogBackend(DialogBackend* pBackend);
DialogBackend* GetDialogBackend();
