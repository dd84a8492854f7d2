/*
 * Turns window-creation requests into Qt widgets. The class name, compared without regard to case,
 * picks a registered factory; without one a plain surface widget is made, either a child widget or
 * a top-level window whose Qt flags are derived from the window style. Factories live in one
 * process-wide map filled by RegisterFactory, so a class must be registered before its windows are
 * created to get its own widget. Cursor and key queries read Qt's current global input state
 * rather than any per-window record.
 */
#include "platform/qt/QtWindowBackend.h"

#include "platform/qt/QtSurfaceWidget.h"
#include "platform/window/Messages.h"

#include <QCursor>
#include <QGuiApplication>
#include <algorithm>
#include <cctype>
#include <map>

namespace {

// Each byte goes through unsigned char, so bytes above 127 never reach tolower as negative values;
// "Button" and "BUTTON" give the same key.
std::string Key(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

std::map<std::string, QtWindowFactory>& Factories() {
    // The map is allocated on first use and never deleted, so registrations and lookups work from
    // any static initialiser or destructor regardless of order.
    static auto* pFactories = new std::map<std::string, QtWindowFactory>;
    return *pFactories;
}

Qt::WindowFlags TopLevelFlags(DWORD style) {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    // Both bits of the WS_CAPTION mask must be set; a style carrying only part of it gets no
    // title-bar hint.
    if ((style & WS_CAPTION) == WS_CAPTION) flags |= Qt::WindowTitleHint;
    if ((style & WS_SYSMENU) != 0) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // A style with none of caption, sizing frame or border is frameless even if WS_SYSMENU added
    // close-button hints above.
    if ((style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER)) == 0) flags |= Qt::FramelessWindowHint;
    return flags;
}

} // namespace

void QtWindowBackend::RegisterFactory(const std::string& className, QtWindowFactory factory) {
    Factories()[Key(className)] = std::move(factory);
}

std::unique_ptr<QtNativeWindow>
QtWindowBackend::CreateSurfaceWindow(const WindowCreateParams& params, QWidget* pParentWidget) {
    const bool bChild = (params.style & WS_CHILD) != 0;
    auto* pWidget =
        new QtSurfaceWidget(pParentWidget, bChild ? Qt::Widget : TopLevelFlags(params.style));
    return std::make_unique<QtNativeWindow>(params, pWidget);
}

std::unique_ptr<NativeWindow>
QtWindowBackend::CreateNativeWindow(const WindowCreateParams& params) {
    QWidget* pParentWidget = nullptr;
    if (params.parent != nullptr) {
        pParentWidget = QtNativeWindow::WidgetOf(params.parent);
        // A parent handle with no widget fails the creation instead of silently producing a
        // top-level window.
        if (pParentWidget == nullptr) return nullptr;
    }
    const auto it = Factories().find(Key(params.className));
    // A registered factory replaces the surface widget entirely; its result is returned as is,
    // null included.
    if (it != Factories().end()) return it->second(params, pParentWidget);
    return CreateSurfaceWindow(params, pParentWidget);
}

bool QtWindowBackend::CursorPos(CPoint* pPoint) {
    const QPoint pos = QCursor::pos();
    *pPoint = CPoint(pos.x(), pos.y());
    // Always succeeds; Qt reports the position in global screen coordinates.
    return true;
}

// Only the modifiers and mouse buttons Qt tracks are answered; every other key, letters included,
// reports up.
bool QtWindowBackend::IsKeyDown(int nVirtKey) {
    switch (nVirtKey) {
    case VK_CONTROL:
        return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
    case VK_SHIFT:
        return (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
    case VK_MENU:
        return (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) != 0;
    case VK_LBUTTON:
        return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
    case VK_RBUTTON:
        return (QGuiApplication::mouseButtons() & Qt::RightButton) != 0;
    case VK_MBUTTON:
        return (QGuiApplication::mouseButtons() & Qt::MiddleButton) != 0;
    default:
        return false;
    }
}
