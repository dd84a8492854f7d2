#pragma once
// The application object: starts the framework, runs the main dialog modally and ends with it.
#include "platform/dialog/Afx.h"

class CTintariumApp : public CWinApp {
public:
    CTintariumApp();

    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};

extern CTintariumApp theApp;
