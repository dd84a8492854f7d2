#pragma once
// The dialog backend on Qt: dialog fonts and their metrics, window icons, modal event loops and
// the busy cursor.
#include "platform/dialog/DialogBackend.h"

#include <vector>

class QEventLoop;

class QtDialogBackend : public DialogBackend {
public:
    DialogBaseUnits MeasureFont(const CString& fontName, int nPointSize) override;
    void SetFont(HWND hWnd, const CString& fontName, int nPointSize) override;
    void SetIcons(HWND hWnd, HICON hBigIcon, HICON hSmallIcon) override;
    bool IsMinimized(HWND hWnd) override;
    void MakeModal(HWND hWnd) override;
    void RunModalLoop(HWND hWnd, const bool& bDone) override;
    void WakeModalLoops() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

private:
    struct ModalLoop {
        QEventLoop* pLoop;
        HWND hWnd;
        const bool* pbDone;
    };
    std::vector<ModalLoop*> m_loops; // innermost last
};
