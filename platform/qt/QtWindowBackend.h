#pragma once
// The Qt screen backend: makes a QWidget for each window and reads Qt's cursor and keyboard state.
// Window classes that need a native Qt widget of their own (buttons, lists) register a factory.
#include "platform/qt/QtNativeWindow.h"
#include "platform/window/WindowBackend.h"
#include <functional>
#include <memory>
#include <string>

// Makes the native window for one class; pParentWidget is the parent window's widget (or null).
using QtWindowFactory = std::function<std::unique_ptr<QtNativeWindow>(
    const WindowCreateParams& params, QWidget* pParentWidget)>;

class QtWindowBackend : public WindowBackend {
public:
    std::unique_ptr<NativeWindow> CreateNativeWindow(const WindowCreateParams& params) override;
    bool CursorPos(CPoint* pPoint) override;
    bool IsKeyDown(int nVirtKey) override;

    // Windows of this class (any case) are made by the factory; others are plain surface windows.
    static void RegisterFactory(const std::string& className, QtWindowFactory factory);
    // The plain window: a surface widget, a top-level Qt window unless WS_CHILD is set.
    static std::unique_ptr<QtNativeWindow> CreateSurfaceWindow(const WindowCreateParams& params,
                                                               QWidget* pParentWidget);
};
