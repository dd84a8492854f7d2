/*
 * Sets up the Qt side of the dialog layer. EnsureQtDialogs makes sure the application exists,
 * installs one process-wide dialog backend and, once per process, gives the button and list-view
 * classes Qt procedures and widget factories. The two Install functions switch the message box and
 * the file dialog over to the Qt presenters.
 */
#include "platform/qt/dialog/QtDialogs.h"

#include "platform/MessageBox.h"
#include "platform/dialog/CommonControls.h"
#include "platform/dialog/DialogTypes.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtWindowBackend.h"
#include "platform/qt/dialog/QtButtonWindow.h"
#include "platform/qt/dialog/QtDialogBackend.h"
#include "platform/qt/dialog/QtListView.h"
#include "platform/qt/dialog/QtListViewWindow.h"
#include "platform/qt/dialog/QtModalPresenters.h"
#include "platform/window/WindowFunctions.h"

#include <QPushButton>

namespace {

// The classes' colours, as the plain registration gives them.
constexpr COLORREF kFaceColour = RGB(240, 240, 240);
constexpr COLORREF kWindowColour = RGB(255, 255, 255);

void RegisterQtControls() {
    // The plain registration first, so later calls of it cannot undo the Qt procedures.
    RegisterDialogControlClasses();
    RegisterWindowClass(WC_BUTTON, &QtButtonProc, kFaceColour);
    RegisterWindowClass(WC_LISTVIEW, &QtListViewProc, kWindowColour);
    // Each factory makes the widget as a child of the given parent widget, so the Qt parent
    // deletes it with itself, and hands it to the window object that drives it.
    QtWindowBackend::RegisterFactory(
        WC_BUTTON, [](const WindowCreateParams& params, QWidget* pParentWidget) {
            return std::make_unique<QtButtonWindow>(params, new QPushButton(pParentWidget));
        });
    QtWindowBackend::RegisterFactory(
        WC_LISTVIEW, [](const WindowCreateParams& params, QWidget* pParentWidget) {
            return std::make_unique<QtListViewWindow>(params, new QtListView(pParentWidget));
        });
}

} // namespace

void EnsureQtDialogs(int& argc, char** argv) {
    EnsureQtApplication(argc, argv);
    static auto* pBackend = new QtDialogBackend; // never freed: dialogs may outlive main
    // Runs on every call but always passes the same backend pointer.
    SetDialogBackend(pBackend);
    // A function-local static is initialised only once, so repeated calls to EnsureQtDialogs do
    // not register the classes or factories again.
    static const bool bRegistered = [] {
        RegisterQtControls();
        return true;
    }();
    (void)bRegistered;
}

void InstallQtMessageBox() {
    SetMessageBoxPresenter(&ShowQtMessageBox);
}

void InstallQtFileDialog() {
    SetFileDialogPresenter(&ShowQtFileDialog);
}
