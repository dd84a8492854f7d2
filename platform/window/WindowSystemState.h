#pragma once
// The window manager's state, shared by the sources of WindowSystem (not a public header).
#include "platform/window/NativeWindow.h"
#include "platform/window/WindowTypes.h"
#include <memory>
#include <unordered_map>
#include <vector>

struct WindowSystemState {
    std::unordered_map<HWND, std::unique_ptr<NativeWindow>> live;
    std::vector<HWND> topLevels;                          // in creation order
    std::vector<std::unique_ptr<NativeWindow>> destroyed; // freed when the outermost scope closes
    std::vector<MSG> messages; // the messages being dispatched, innermost last
    int nDepth = 0;
    HWND focus = nullptr;
    HWND capture = nullptr;
};

// The one state of the user-interface thread; never freed, so windows that outlive main are safe.
WindowSystemState& WindowState();
