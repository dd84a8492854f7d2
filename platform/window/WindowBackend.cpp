/*
 * Keeps the installed screen backend in one global pointer, which each install replaces.
 */
#include "platform/window/WindowBackend.h"

namespace {
WindowBackend* g_pBackend = nullptr;
}

void SetWindowBackend(WindowBackend* pBackend) {
    g_pBackend = pBackend;
}

WindowBackend* GetWindowBackend() {
    return g_pBackend;
}
