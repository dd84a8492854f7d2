#pragma once
// Modal messages for the user. The presenter is replaceable: standard error by default, a real
// message box in the viewer, a recorder in tests.
#include "platform/CString.h"
#include "platform/Types.h"
#include <functional>

using MessageBoxPresenter = std::function<int(const CString& text, UINT nType)>;

// Shows the text and returns the button pressed (IDOK for an OK-only box).
int AfxMessageBox(const CString& text, UINT nType = MB_OK, UINT nIDHelp = 0);

// Installs a presenter and returns the previous one; an empty presenter restores the default.
MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter);
