#pragma once
// Files dropped on a window: WM_DROPFILES carries an HDROP in wParam naming them. The sender
// owns the drop and frees it once the message returns; DragFinish only marks it handled.
#include "platform/CString.h"
#include "platform/window/WindowTypes.h"

#include <vector>

struct DropFilesData {
    std::vector<CString> paths;
    bool bFinished = false;
};
using HDROP = DropFilesData*;

// With iFile 0xFFFFFFFF the number of files; otherwise the length of file iFile's path, copied
// into psz (cut short to cch - 1 characters and always ended) when psz is given. 0 for a file
// that is not there.
UINT DragQueryFile(HDROP hDrop, UINT iFile, char* psz, UINT cch);
// File iFile's path whole; empty when there is none.
CString DragQueryPath(HDROP hDrop, UINT iFile);
void DragFinish(HDROP hDrop);

// Sends WM_DROPFILES for the paths to the window and frees the drop after.
LRESULT SendDropFiles(HWND hWnd, std::vector<CString> paths);
