#pragma once
// The object behind a pen, brush or bitmap handle: its kind and the bookkeeping shared by all
// kinds (stock flag, selections into device contexts, the C++ objects that refer to it).
#include "platform/gdi/GdiTypes.h"

#include <memory>

class CGdiObject;

struct GdiObject {
    enum class Kind { Pen, Brush, Bitmap };

    explicit GdiObject(Kind k);
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    virtual ~GdiObject();

    const Kind kind;
    bool stock = false;          // shared stock object: never deleted
    int selections = 0;          // number of device contexts it is selected into
    bool deletePending = false;  // deleted while selected: freed when its last DC lets it go
    CGdiObject* owner = nullptr; // the C++ object that owns the handle, if any
    std::unique_ptr<CGdiObject> wrapper; // non-owning C++ object handed out by FromHandle

    // The live object behind a handle; nullptr for null, stale or foreign handles.
    static GdiObject* FromHandle(HGDIOBJ h);
    // Deletes the object now, or on its last deselection while it is still selected.
    static BOOL Delete(GdiObject* object);
    // A device context lets go of the object; frees it when its deletion is pending.
    static void Deselect(GdiObject* object);
    // The C++ wrapper for this object, made on first use, of the class matching its kind.
    CGdiObject* Wrapper();
    // True when the object can be drawn with or selected (alive and not being deleted).
    bool Usable() const { return !deletePending; }
};
