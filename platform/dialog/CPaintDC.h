#pragma once
// The device context of WM_PAINT: draws on the window's client surface for as long as it lives.
#include "platform/gdi/CDC.h"
#include "platform/window/CWnd.h"

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

    HWND m_hWnd = nullptr;
};
