/*
 * Keeps the lifetime rules of pen, brush and bitmap objects. Construction registers each object so
 * its handle can be checked, and destruction unregisters it and detaches any C++ objects still
 * pointing at it. Delete frees an object at once or, while it is selected, marks it pending so
 * that Deselect frees it when its selection count reaches zero.
 */
#include "platform/gdi/GdiObject.h"

#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CBrush.h"
#include "platform/gdi/CPen.h"
#include "platform/gdi/HandleRegistry.h"

#include <deque>

namespace {

HandleRegistry& Registry() {
    static auto* registry = new HandleRegistry; // outlives every static object that may use it
    return *registry;
}

// Wrappers of deleted objects are kept a while, so a pointer handed out just before the deletion
// does not dangle at once.
void RetireWrapper(std::unique_ptr<CGdiObject> wrapper) {
    static auto* retired = new std::deque<std::unique_ptr<CGdiObject>>;
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    retired->push_back(std::move(wrapper));
    // At most 64 retired wrappers are kept; when a 65th arrives, the oldest is destroyed.
    if (retired->size() > 64) retired->pop_front();
}

} // namespace

GdiObject::GdiObject(Kind k) : kind(k) {
    Registry().Add(this);
}

GdiObject::~GdiObject() {
    Registry().Remove(this);
    // Clearing m_hObject stops the C++ objects from handing out the handle of a freed object.
    if (owner) owner->m_hObject = nullptr;
    if (wrapper) {
        wrapper->m_hObject = nullptr;
        RetireWrapper(std::move(wrapper));
    }
}

GdiObject* GdiObject::FromHandle(HGDIOBJ h) {
    return Registry().Contains(h) ? static_cast<GdiObject*>(h) : nullptr;
}

BOOL GdiObject::Delete(GdiObject* object) {
    if (!object || object->stock || object->deletePending) return FALSE;
    if (object->selections > 0) {
        // The owner is detached now, while the object itself waits for its last deselection.
        if (object->owner) object->owner->m_hObject = nullptr;
        object->owner = nullptr;
        object->deletePending = true;
        return TRUE;
    }
    delete object;
    return TRUE;
}

void GdiObject::Deselect(GdiObject* object) {
    if (!object) return;
    if (object->selections > 0) --object->selections;
    // For a pending object, this is the only place it is freed: after the last context lets go.
    if (object->selections == 0 && object->deletePending) delete object;
}

CGdiObject* GdiObject::Wrapper() {
    if (!wrapper) {
        switch (kind) {
        case Kind::Pen:
            wrapper = std::make_unique<CPen>();
            break;
        case Kind::Brush:
            wrapper = std::make_unique<CBrush>();
            break;
        case Kind::Bitmap:
            wrapper = std::make_unique<CBitmap>();
            break;
        }
        wrapper->m_hObject = this;
    }
    return wrapper.get();
}
