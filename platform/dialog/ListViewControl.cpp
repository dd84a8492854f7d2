/*
 * Maps a window handle to its list-view interface; invalid or closing windows give null before the
 * dynamic_cast.
 */
#include "platform/dialog/ListViewControl.h"

#include "platform/window/NativeWindow.h"
#include "platform/window/WindowFunctions.h"

ListViewControl* ListViewOf(HWND hWnd) {
    if (!IsWindow(hWnd) || hWnd->IsDestroying()) return nullptr;
    return dynamic_cast<ListViewControl*>(hWnd);
}
