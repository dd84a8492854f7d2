#pragma once
// The state behind a device context handle: selected bitmap, pen and brush, modes and colours, an
// optional attached surface, and the drawing operations on whatever it draws onto.
#include "platform/gdi/BitmapObject.h"
#include "platform/gdi/BrushObject.h"
#include "platform/gdi/Color.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/Geometry.h"
#include "platform/gdi/PenObject.h"
#include "platform/gdi/PixelSurface.h"
#include "platform/gdi/RasterTarget.h"

#include <functional>
#include <memory>
#include <optional>

class CDC;

struct GdiDeviceContext {
    GdiDeviceContext();
    GdiDeviceContext(const GdiDeviceContext&) = delete;
    GdiDeviceContext& operator=(const GdiDeviceContext&) = delete;
    ~GdiDeviceContext();

    // The live context behind a handle; nullptr for null, stale or foreign handles.
    static GdiDeviceContext* FromHandle(HDC h);

    // Selects the object in place of the one of its kind; returns the previous one, or nullptr
    // when the object cannot be selected (or the previous one was freed by letting it go).
    HGDIOBJ Select(GdiObject* object);

    // What drawing calls draw onto (the attached surface, else a 32-bit selected bitmap).
    std::optional<RasterTarget> Target();
    // What blits from this context read (the attached surface, else the selected bitmap).
    RasterSource Source() const;

    bool FillSolid(const CRect& rect, COLORREF color);
    bool FillWithBrush(const CRect& rect, const BrushObject* brush);
    bool DrawRectangle(CRect rect);
    bool DrawEllipse(CRect rect);
    // Stretches the source rectangle onto the destination rectangle; HALFTONE averages (unless a
    // transparent key is given), every other mode takes the nearest pixel. Returns false for bad
    // input or when there is nothing to draw onto.
    bool Stretch(const RasterSource& source, int x, int y, int w, int h, int xSrc, int ySrc,
                 int wSrc, int hSrc, bool average, std::optional<std::uint32_t> transparentKey);

    BitmapObject* bitmap;
    PenObject* pen;
    BrushObject* brush;
    int bkMode = OPAQUE;
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF textColor = RGB(0, 0, 0);
    int stretchMode = BLACKONWHITE;
    std::shared_ptr<PixelSurface> surface;
    std::function<void(const CRect&)> onChanged;

    CDC* owner = nullptr;         // the C++ object that owns the handle, if any
    std::unique_ptr<CDC> wrapper; // non-owning C++ object handed out by FromHandle
    CDC* Wrapper();

private:
    void Changed(const CRect& rect);
};
