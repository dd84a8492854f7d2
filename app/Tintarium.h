#pragma once
// The application object: starts the framework, runs the main dialog modally and ends with it.
#include "platform/dialog/Afx.h"

class CTintariumApp : public CWinApp {
public:
    CTintariumApp();

    BOOL InitInstance() override;

    // The file the main dialog opens once it is first shown; the default file unless the
    // command line named another.
    CString m_sStartupFile;

    DECLARE_MESSAGE_MAP()
};

extern CTintariumApp theApp;
