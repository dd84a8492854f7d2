/*
 * Ties one C++ object to a GdiObject through the object's owner field: Attach claims it, Detach
 * and DeleteObject release the claim, and the destructor deletes only what this object still owns.
 * Stock objects are never claimed, so several C++ objects may hold the same stock handle.
 */
#include "platform/gdi/CGdiObject.h"

#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/GdiObject.h"

CGdiObject::~CGdiObject() {
    GdiObject* object = GdiObject::FromHandle(m_hObject);
    if (object && object->owner == this) DeleteObject();
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    HGDIOBJ h = m_hObject;
    // The handle is cleared first, so this object ends up empty even when the handle is not
    // registered and FALSE is returned.
    m_hObject = nullptr;
    GdiObject* object = GdiObject::FromHandle(h);
    if (!object) return FALSE;
    if (object->owner == this) object->owner = nullptr;
    if (object->stock) return TRUE; // a stock object is only let go of
    return GdiObject::Delete(object);
}

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
    GdiObject* object = GdiObject::FromHandle(hObject);
    if (m_hObject || !object || !object->Usable()) return FALSE;
    if (object->owner && object->owner != this) return FALSE; // owned by another C++ object already
    // Stock objects are left without an owner, which is why DeleteObject and the destructor never
    // delete them.
    if (!object->stock) object->owner = this;
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    if (GdiObject* object = GdiObject::FromHandle(h); object && object->owner == this)
        object->owner = nullptr;
    return h;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) {
    GdiObject* object = GdiObject::FromHandle(hObject);
    if (!object) return nullptr;
    return object->owner ? object->owner : object->Wrapper();
}
