#pragma once
// The screen backend the window layer runs on: it makes native windows and reads the input devices.
#include "platform/window/NativeWindow.h"
#include <memory>

class WindowBackend {
public:
    virtual ~WindowBackend() = default;
    // Makes the screen side of a window (hidden, geometry set); null when it cannot.
    virtual std::unique_ptr<NativeWindow> CreateNativeWindow(const WindowCreateParams& params) = 0;
    // The mouse cursor's position in screen coordinates; false when it cannot be read.
    virtual bool CursorPos(CPoint* pPoint) = 0;
    // Whether a virtual key (VK_CONTROL, VK_SHIFT, mouse buttons ...) is held down now.
    virtual bool IsKeyDown(int nVirtKey) = 0;
};

// Installs the backend (the Qt one does so in EnsureQtApplication); null removes it.
void SetWindowBackend(WindowBackend* pBackend);
WindowBackend* GetWindowBackend();
