/*
 * Keeps the installed launcher in one file-scope pointer, which the getter returns as last set.
 */
#include "app/InspectorLauncher.h"

namespace {

InspectorLauncher* g_pLauncher = nullptr;

} // namespace

void SetInspectorLauncher(InspectorLauncher* pLauncher) {
    g_pLauncher = pLauncher;
}

InspectorLauncher* GetInspectorLauncher() {
    return g_pLauncher;
}
