/*
 * Holds one process-wide backend pointer. Installing a backend returns the old one so a caller can
 * restore it, and null leaves the program without a backend.
 */
#include "platform/dialog/DialogBackend.h"

#include <utility>

namespace {

DialogBackend*& Backend() {
    static DialogBackend* pBackend = nullptr;
    return pBackend;
}

} // namespace

DialogBackend* SetDialogBackend(DialogBackend* pBackend) {
    return std::exchange(Backend(), pBackend);
}

DialogBackend* GetDialogBackend() {
    return Backend();
}
