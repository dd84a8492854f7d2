/*
 * Pairs at most one BeginWaitCursor with one EndWaitCursor per object, because m_bShown makes a
 * repeated Restore return early. If no backend exists at construction, a later Restore can still
 * begin the cursor.
 */
#include "platform/dialog/CWaitCursor.h"

#include "platform/dialog/DialogBackend.h"

CWaitCursor::CWaitCursor() {
    Restore();
}

CWaitCursor::~CWaitCursor() {
    DialogBackend* pBackend = GetDialogBackend();
    if (m_bShown && pBackend != nullptr) pBackend->EndWaitCursor();
}

void CWaitCursor::Restore() {
    if (m_bShown) return;
    if (DialogBackend* pBackend = GetDialogBackend()) {
        pBackend->BeginWaitCursor();
        m_bShown = true;
    }
}
