#pragma once
// The C++ owner of a pen, brush or bitmap handle; the destructor deletes the handle it owns.
#include "platform/gdi/GdiTypes.h"

class CGdiObject {
public:
    HGDIOBJ m_hObject = nullptr;

    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    virtual ~CGdiObject();

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HGDIOBJ() const { return m_hObject; }

    // Deletes the owned handle (stock objects are only let go of).
    BOOL DeleteObject();
    // Takes ownership of a handle; FALSE when this object already holds one or the handle is null.
    BOOL Attach(HGDIOBJ hObject);
    // Gives up the handle without deleting it.
    HGDIOBJ Detach();

    // The C++ object for a handle: its owner, or a wrapper that lives as long as the handle.
    static CGdiObject* FromHandle(HGDIOBJ hObject);
};
