#pragma once
// An object that receives commands through its message map (windows and the application object).
#include "platform/window/CObject.h"
#include "platform/window/MessageMap.h"

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    // Routes a command (WM_COMMAND's id and code) to this object's map; TRUE when a handler ran.
    virtual BOOL OnCmdMsg(UINT nID, int nCode);

    // The first entry for this message (and, for commands and notifications, code and id),
    // searching the derived class's map first; null when none.
    const MessageMapEntry* FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const;

protected:
    static const MessageMap* GetThisMessageMap();
    virtual const MessageMap* GetMessageMap() const;
};
