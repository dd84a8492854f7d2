#pragma once
// The whole framework layer in one include: strings, files, messages, graphics, windows, dialogs,
// controls, file dialogs and the application object.
//
// The screen side lives in platform/qt/dialog/: programs start through AfxWinMain
// (AfxWinMain.h); tests call EnsureQtDialogs (QtDialogs.h) before making dialogs.
#include "platform/CFile.h"
#include "platform/CFileException.h"
#include "platform/CString.h"
#include "platform/MessageBox.h"
#include "platform/Types.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Window.h"

#include "platform/dialog/CButton.h"
#include "platform/dialog/CDataExchange.h"
#include "platform/dialog/CDialog.h"
#include "platform/dialog/CDialogEx.h"
#include "platform/dialog/CFileDialog.h"
#include "platform/dialog/CListCtrl.h"
#include "platform/dialog/CPaintDC.h"
#include "platform/dialog/CShellManager.h"
#include "platform/dialog/CWaitCursor.h"
#include "platform/dialog/CWinApp.h"
#include "platform/dialog/CommonControls.h"
#include "platform/dialog/DialogTemplate.h"
#include "platform/dialog/DialogTypes.h"
#include "platform/dialog/Icons.h"
#include "platform/dialog/ListViewTypes.h"
