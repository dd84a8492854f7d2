#pragma once
// The registered window classes: each name's default procedure and background colour.
#include "platform/gdi/Color.h"
#include "platform/window/WindowTypes.h"
#include <optional>
#include <string>

struct WindowClassInfo {
    WNDPROC pfnProc = nullptr;
    COLORREF crBackground = 0;
};

class WindowClassRegistry {
public:
    // Registers or replaces a class; false for an empty name or a null procedure.
    static bool Register(const std::string& name, WNDPROC proc, COLORREF crBackground);
    // The class of that name (an empty name means the generic window); nullopt when unknown.
    static std::optional<WindowClassInfo> Find(const std::string& name);
};
