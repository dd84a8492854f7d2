#pragma once
// The real message box and file dialog behind AfxMessageBox and CFileDialog.
#include "platform/dialog/CFileDialog.h"

#include <QString>
#include <QStringList>

// Shows a modal message box over the active window with an OK button; returns IDOK.
int ShowQtMessageBox(const CString& text, UINT nType);
// Shows a modal file dialog for the request; the chosen path, or nothing when cancelled.
std::optional<CString> ShowQtFileDialog(const FileDialogRequest& request);
// The filters as Qt name filters ("Name (*.a *.b)"); a name that already ends with its patterns
// in parentheses is kept as it is.
QStringList QtNameFilters(const std::vector<FileDialogFilter>& filters);
