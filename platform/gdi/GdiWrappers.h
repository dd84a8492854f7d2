#pragma once
// The C++ object of a given class for a handle: the owning object when it is of that class,
// else the handle's own non-owning wrapper.
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiObject.h"

template <class T> T* WrapperFor(HGDIOBJ h, GdiObject::Kind kind) {
    GdiObject* object = GdiObject::FromHandle(h);
    if (!object || object->kind != kind) return nullptr;
    if (auto* owner = dynamic_cast<T*>(object->owner)) return owner;
    return static_cast<T*>(object->Wrapper());
}
