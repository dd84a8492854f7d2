/*
 * Gives the root command target an empty message map with no base map, and searches a class's
 * chain of maps for the entry matching a message. OnCmdMsg then runs the handler found for a
 * command.
 */
#include "platform/window/CCmdTarget.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const MessageMap* CCmdTarget::GetThisMessageMap() {
    static const MessageMapEntry entries[] = {{0, 0, 0, nullptr}};
    static const MessageMap messageMap = {nullptr, entries};
    return &messageMap;
}

const MessageMap* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

const MessageMapEntry* CCmdTarget::FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const {
    const bool bRouted = nMessage == WM_COMMAND || nMessage == WM_NOTIFY;
    for (const MessageMap* pMap = GetMessageMap(); pMap != nullptr;
         pMap = pMap->pfnGetBaseMap != nullptr ? pMap->pfnGetBaseMap() : nullptr) {
        for (const MessageMapEntry* pEntry = pMap->lpEntries; pEntry->pfnThunk != nullptr;
             ++pEntry) {
            if (pEntry->nMessage != nMessage) continue;
            // Commands and notifications must also match code and id. Other messages match on the
            // message alone, so the first entry found for that message, in the most derived map,
            // wins.
            if (bRouted && (pEntry->nCode != nCode || pEntry->nID != nID)) continue;
            return pEntry;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode) {
    const MessageMapEntry* pEntry = FindMessageEntry(WM_COMMAND, static_cast<UINT>(nCode), nID);
    if (pEntry == nullptr) return FALSE;
    LRESULT lResult = 0;
    pEntry->pfnThunk(this, MAKEWPARAM(static_cast<WORD>(nID), static_cast<WORD>(nCode)), 0,
                     &lResult);
    return TRUE;
}
