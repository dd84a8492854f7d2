/*
 * Sends every AfxMessageBox call to one replaceable presenter, a function-local static that starts
 * out printing to standard error.
 */
#include "platform/MessageBox.h"

#include <cstdio>
#include <utility>

namespace {

int PrintToStandardError(const CString& text, UINT) {
    std::fprintf(stderr, "%s\n", text.GetString());
    return IDOK;
}

MessageBoxPresenter& Presenter() {
    static MessageBoxPresenter presenter = PrintToStandardError;
    return presenter;
}

} // namespace

int AfxMessageBox(const CString& text, UINT nType, UINT) {
    return Presenter()(text, nType);
}

MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter) {
    // Calling an empty std::function would throw bad_function_call, so the default takes its
    // place.
    if (!presenter) presenter = PrintToStandardError;
    return std::exchange(Presenter(), std::move(presenter));
}
