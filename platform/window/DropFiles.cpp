/*
 * Answers HDROP queries over the paths a WM_DROPFILES sender supplies. It also sends that message
 * with a drop that lives on the sender's stack only while SendMessage runs.
 */
#include "platform/window/DropFiles.h"

#include "platform/window/Messages.h"
#include "platform/window/WindowFunctions.h"

#include <algorithm>
#include <cstring>

UINT DragQueryFile(HDROP hDrop, UINT iFile, char* psz, UINT cch) {
    if (hDrop == nullptr) return 0;
    if (iFile == 0xFFFFFFFF) return static_cast<UINT>(hDrop->paths.size());
    if (iFile >= hDrop->paths.size()) return 0;
    const std::string& sPath = hDrop->paths[iFile].str();
    if (psz != nullptr && cch > 0) {
        // One byte is kept for the terminator. The path "/tmp/a.txt" with cch 5 copies "/tmp" and
        // still returns 10, so a caller can detect the cut.
        const std::size_t nCopy = std::min<std::size_t>(sPath.size(), cch - 1);
        std::memcpy(psz, sPath.data(), nCopy);
        psz[nCopy] = '\0';
    }
    return static_cast<UINT>(sPath.size());
}

CString DragQueryPath(HDROP hDrop, UINT iFile) {
    if (hDrop == nullptr || iFile >= hDrop->paths.size()) return CString();
    return hDrop->paths[iFile];
}

void DragFinish(HDROP hDrop) {
    if (hDrop != nullptr) hDrop->bFinished = true;
}

LRESULT SendDropFiles(HWND hWnd, std::vector<CString> paths) {
    DropFilesData drop{std::move(paths), false};
    // The handler sees the drop only for the length of this call, and bFinished is never read here
    // after it returns.
    return SendMessage(hWnd, WM_DROPFILES, reinterpret_cast<WPARAM>(&drop), 0);
}
