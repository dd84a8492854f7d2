#pragma once
// A push button on a QPushButton: its text and enabled state follow the window's, and a click
// becomes BM_CLICK, whose default processing tells the parent (WM_COMMAND, BN_CLICKED).
#include "platform/qt/QtNativeWindow.h"

class QPushButton;

class QtButtonWindow : public QtNativeWindow {
public:
    QtButtonWindow(const WindowCreateParams& params, QPushButton* pButton);

    void TextChanged() override;
    void StyleChanged(DWORD oldStyle) override;

private:
    void ApplyStyle();

    QPushButton* m_pButton;
};

// The Button class procedure on Qt: BM_CLICK as everywhere, input goes on to the QPushButton.
LRESULT QtButtonProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
