/*
 * Keeps the table of window classes, keyed by lower-cased name, that window creation looks up for
 * a default procedure and an erase colour. The generic and static classes are present from first
 * use.
 */
#include "platform/window/WindowClassRegistry.h"

#include "platform/window/StaticControl.h"
#include "platform/window/WindowFunctions.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace {

// Class names compare without regard to case.
std::string Key(const std::string& name) {
    // An empty name maps to the generic class, so creation with no class name finds it; "Static"
    // and "STATIC" both become "static".
    std::string key = name.empty() ? std::string(WC_GENERIC) : name;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

std::map<std::string, WindowClassInfo>& Classes() {
    // Allocated once and never deleted, so the table outlives any static object that still creates
    // windows.
    static auto* pClasses = new std::map<std::string, WindowClassInfo>{
        {Key(WC_GENERIC), {&DefWindowProc, RGB(240, 240, 240)}},
        {Key(WC_STATIC), {&StaticControlProc, RGB(240, 240, 240)}},
    };
    return *pClasses;
}

} // namespace

bool WindowClassRegistry::Register(const std::string& name, WNDPROC proc, COLORREF crBackground) {
    if (name.empty() || proc == nullptr) return false;
    // An existing name, including either built-in one, has its entry overwritten.
    Classes()[Key(name)] = WindowClassInfo{proc, crBackground};
    return true;
}

std::optional<WindowClassInfo> WindowClassRegistry::Find(const std::string& name) {
    const auto it = Classes().find(Key(name));
    if (it == Classes().end()) return std::nullopt;
    return it->second;
}
