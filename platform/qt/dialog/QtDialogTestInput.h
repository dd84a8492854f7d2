#pragma once
// Test support for dialogs and controls: real Qt input delivered to the native widgets (buttons,
// list views), and answers to the modal boxes Qt shows, so tests drive the same path as a user
// without including Qt. Each input call returns once Qt has delivered the events.
#include "platform/window/CWnd.h"

#include <functional>
#include <string>
#include <vector>

namespace QtDialogTestInput {

// Moves the cursor to the point (client coordinates of pWnd) and clicks the left button on the
// deepest widget there (press and release). False when the window does not exist.
bool Click(CWnd* pWnd, CPoint client);
// As Click, but a double click: press, release, double-click press, release.
bool DoubleClick(CWnd* pWnd, CPoint client);
// Drags local files onto the point (client coordinates of pWnd) and drops them there, on the
// deepest widget that takes drops. False when no widget there takes them.
bool DropFiles(CWnd* pWnd, CPoint client, const std::vector<std::string>& paths);
// Shows a window of its own and clicks it through the window system, as a user would; true when
// the click arrived (no modal window blocks it).
bool AnotherWindowTakesInput();
// Gives pWnd the keyboard focus and presses and releases the key there (VK_DOWN, VK_RETURN,
// VK_ESCAPE ...). False when the window does not exist or the key is unknown.
bool PressKey(CWnd* pWnd, int nVirtKey);
// Closes the top-level window as its close box does. False when the window does not exist.
bool CloseBox(CWnd* pWnd);
// The family of the font the window's widget really draws with; empty when there is no widget.
std::string FontFamily(CWnd* pWnd);

// The text the list view shows in a cell (asked of its owner as for drawing); empty for none.
std::string ListCellText(CWnd* pList, int nItem, int nSubItem);
// Whether the list view draws a check box in the row, and whether it is checked.
bool ListRowHasCheckBox(CWnd* pList, int nItem, bool* pbChecked);
// Whether the busy cursor is shown.
bool BusyCursorShown();
// Whether the top-level window has an icon.
bool HasWindowIcon(CWnd* pWnd);

// Runs fn from the event loop after about ms milliseconds (also inside modal loops).
void RunLater(int ms, std::function<void()> fn);
// Runs fn from the event loop once a modal window is active (looked for every 20 ms, at most
// 10 s, then fn runs anyway): a loaded machine may take longer than any fixed delay to show one.
void RunWhenModal(std::function<void()> fn);
// The text of the modal message box now shown; empty when none is shown.
std::string ActiveMessageBoxText();
// The title of the modal message box now shown; empty when none is shown.
std::string ActiveMessageBoxTitle();
// The icon of the modal message box now shown: "warning", "error", "information", "question"
// or "none"; empty when no box is shown.
std::string ActiveMessageBoxIcon();
// The screen rectangle of the modal box now shown, its frame included; false when none is shown.
bool ActiveModalFrame(CRect* pFrame);
// The name filters of the modal file dialog now shown, joined by ";;"; empty when none.
std::string ActiveFileDialogFilters();
// Chooses the path in the modal file dialog now shown and accepts it; false when none is shown.
bool ChooseFileInActiveDialog(const std::string& path);
// Closes the modal box now shown (message box or file dialog) as its Cancel or OK button would;
// false when none is shown.
bool DismissActiveModal();

} // namespace QtDialogTestInput
