/*
 * Holds the state behind an HDC: the selected bitmap, pen and brush, the modes and colours, and an
 * optional attached surface that replaces the bitmap as draw target. Every context enters a
 * process-wide registry on construction, which is how FromHandle tells live handles from stale
 * ones. Drawing calls take a target from the surface or bitmap and hand the work to
 * ShapeRasteriser, BoxFilterStretch or NearestStretch. They then report the touched rectangle
 * through Changed, which reaches onChanged only while a surface is attached. Each object's
 * selections count records how many contexts hold it.
 */
#include "platform/gdi/GdiDeviceContext.h"

#include "platform/gdi/BoxFilterStretch.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/HandleRegistry.h"
#include "platform/gdi/NearestStretch.h"
#include "platform/gdi/ShapeRasteriser.h"
#include "platform/gdi/StockObjects.h"

#include <deque>
#include <new>
#include <utility>

namespace {

HandleRegistry& Registry() {
    // The registry is never destroyed, so contexts deleted during program exit can still remove
    // themselves.
    static auto* registry = new HandleRegistry;
    return *registry;
}

void RetireWrapper(std::unique_ptr<CDC> wrapper) {
    // A deleted context's wrapper is parked here instead of destroyed at once; past 64 entries the
    // oldest is destroyed. The mutex guards the deque across threads.
    static auto* retired = new std::deque<std::unique_ptr<CDC>>;
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    retired->push_back(std::move(wrapper));
    if (retired->size() > 64) retired->pop_front();
}

// Shapes beyond this distance from the origin are refused, so no edge arithmetic overflows.
constexpr std::int64_t kMaxShapeCoordinate = std::int64_t{1} << 29;

bool ShapeInRange(const CRect& r) {
    auto ok = [](LONG v) { return v >= -kMaxShapeCoordinate && v <= kMaxShapeCoordinate; };
    return ok(r.left) && ok(r.top) && ok(r.right) && ok(r.bottom);
}

bool Overlaps(const BYTE* aBegin, const BYTE* aEnd, const BYTE* bBegin, const BYTE* bEnd) {
    // std::less gives a total order even for pointers into different buffers, where the built-in <
    // does not; two ranges overlap when each begins before the other ends.
    return std::less<const BYTE*>()(aBegin, bEnd) && std::less<const BYTE*>()(bBegin, aEnd);
}

// A copy of the source pixels [x0, x1) x [y0, y1) as a 32-bit surface.
PixelSurface CopyRegion(const RasterSource& src, int x0, int y0, int x1, int y1) {
    PixelSurface copy(x1 - x0, y1 - y0);
    for (int y = y0; y < y1; ++y) {
        const BYTE* row = src.Row(y);
        std::uint32_t* out = copy.Row(y - y0);
        for (int x = x0; x < x1; ++x)
            out[x - x0] = src.PixelIn(row, x);
    }
    return copy;
}

} // namespace

GdiDeviceContext::GdiDeviceContext()
    : bitmap(StockObjects::DefaultBitmap()),
      pen(static_cast<PenObject*>(StockObjects::Get(BLACK_PEN))),
      brush(static_cast<BrushObject*>(StockObjects::Get(WHITE_BRUSH))) {
    // The stock defaults are counted like any other selection, so the Deselect calls in the
    // destructor balance them.
    ++bitmap->selections;
    ++pen->selections;
    ++brush->selections;
    Registry().Add(this);
}

GdiDeviceContext::~GdiDeviceContext() {
    // The context leaves the registry first, so FromHandle stops finding it while it is torn down.
    Registry().Remove(this);
    GdiObject::Deselect(bitmap);
    GdiObject::Deselect(pen);
    GdiObject::Deselect(brush);
    // The owner and any wrapper CDC are emptied, so neither keeps a handle to this context.
    if (owner) owner->m_hDC = nullptr;
    if (wrapper) {
        wrapper->m_hDC = nullptr;
        RetireWrapper(std::move(wrapper));
    }
}

GdiDeviceContext* GdiDeviceContext::FromHandle(HDC h) {
    return Registry().Contains(h) ? h : nullptr;
}

CDC* GdiDeviceContext::Wrapper() {
    if (!wrapper) {
        wrapper = std::make_unique<CDC>();
        wrapper->m_hDC = this;
    }
    return wrapper.get();
}

HGDIOBJ GdiDeviceContext::Select(GdiObject* object) {
    if (!object || !object->Usable()) return nullptr;
    GdiObject* previous = nullptr;
    switch (object->kind) {
    case GdiObject::Kind::Bitmap:
        // A bitmap is drawn on through one device context at a time.
        if (object != bitmap && object->selections > 0 && !object->stock) return nullptr;
        previous = std::exchange(bitmap, static_cast<BitmapObject*>(object));
        break;
    case GdiObject::Kind::Pen:
        previous = std::exchange(pen, static_cast<PenObject*>(object));
        break;
    case GdiObject::Kind::Brush:
        previous = std::exchange(brush, static_cast<BrushObject*>(object));
        break;
    }
    // Reselecting the current object changes no counts and returns that object.
    if (previous == object) return previous;
    ++object->selections;
    // Read before Deselect: when the previous object awaits deletion and this was its last
    // selection, the caller gets nullptr instead of that handle.
    const bool freed = previous->deletePending && previous->selections == 1;
    GdiObject::Deselect(previous);
    return freed ? nullptr : previous;
}

std::optional<RasterTarget> GdiDeviceContext::Target() {
    if (surface) {
        RasterTarget t = RasterTarget::FromSurface(*surface);
        // An empty surface gives no target, so drawing calls fail instead of drawing into zero
        // pixels.
        return t.IsEmpty() ? std::nullopt : std::optional(t);
    }
    return bitmap->Target();
}

RasterSource GdiDeviceContext::Source() const {
    if (surface) return RasterSource::FromSurface(*surface);
    return bitmap->Source();
}

void GdiDeviceContext::Changed(const CRect& rect) {
    // Only surface drawing is reported, and empty rectangles from fully clipped drawing are
    // skipped.
    if (surface && onChanged && !rect.IsRectEmpty()) onChanged(rect);
}

bool GdiDeviceContext::FillSolid(const CRect& rect, COLORREF color) {
    const auto target = Target();
    if (!target) return false;
    Changed(ShapeRasteriser::FillRect(*target, rect, PixelFromColor(color)));
    return true;
}

bool GdiDeviceContext::FillWithBrush(const CRect& rect, const BrushObject* fillBrush) {
    if (!fillBrush || !fillBrush->Usable()) return false;
    // A hollow brush counts as success without drawing anything.
    if (fillBrush->hollow) return true;
    return FillSolid(rect, fillBrush->color);
}

namespace {

ShapeStyle StyleOf(const GdiDeviceContext& dc) {
    ShapeStyle s;
    // Fill is set only for a non-hollow brush, and gapColour only in OPAQUE background mode.
    if (!dc.brush->hollow) s.fill = PixelFromColor(dc.brush->color);
    s.outline = !dc.pen->IsNull();
    s.penStyle = dc.pen->style;
    s.penWidth = dc.pen->width;
    s.penColour = PixelFromColor(dc.pen->color);
    if (dc.bkMode == OPAQUE) s.gapColour = PixelFromColor(dc.bkColor);
    return s;
}

} // namespace

bool GdiDeviceContext::DrawRectangle(CRect rect) {
    const auto target = Target();
    // Shapes beyond the coordinate limit fail outright instead of being clipped.
    if (!target || !ShapeInRange(rect)) return false;
    Changed(ShapeRasteriser::Rectangle(*target, rect, StyleOf(*this)));
    return true;
}

bool GdiDeviceContext::DrawEllipse(CRect rect) {
    const auto target = Target();
    if (!target || !ShapeInRange(rect)) return false;
    Changed(ShapeRasteriser::Ellipse(*target, rect, StyleOf(*this)));
    return true;
}

bool GdiDeviceContext::Stretch(const RasterSource& source, int x, int y, int w, int h, int xSrc,
                               int ySrc, int wSrc, int hSrc, bool average,
                               std::optional<std::uint32_t> transparentKey) {
    const auto target = Target();
    if (!target || source.IsEmpty() || w <= 0 || h <= 0 || wSrc <= 0 || hSrc <= 0) return false;
    // Box spans are built only for averaging without a transparent key.
    const bool boxSpans = average && !transparentKey;
    try {
        AxisSpans xs;
        AxisSpans ys;
        if (!xs.Build(x, w, target->width, xSrc, wSrc, source.width, boxSpans) ||
            !ys.Build(y, h, target->height, ySrc, hSrc, source.height, boxSpans))
            return true; // entirely clipped: nothing to draw
        RasterSource src = source;
        PixelSurface copy;
        // Drawing a surface onto itself: read from a copy of the covered source pixels.
        if (Overlaps(src.MemoryBegin(), src.MemoryEnd(), target->MemoryBegin(),
                     target->MemoryEnd())) {
            // The copy holds only the covered source area, so spans are shifted by its lowest
            // coordinate: source column 10 becomes column 0 of the copy.
            copy = CopyRegion(src, xs.Lowest(), ys.Lowest(), xs.Highest(), ys.Highest());
            xs.ShiftSource(xs.Lowest());
            ys.ShiftSource(ys.Lowest());
            src = RasterSource::FromSurface(copy);
        }
        // When every span covers a single source pixel, averaging would just copy it, so the
        // nearest path is taken.
        if (boxSpans && (xs.LongestSpan() > 1 || ys.LongestSpan() > 1))
            BoxFilterStretch::Draw(src, *target, xs, ys);
        else
            NearestStretch::Draw(src, *target, xs, ys, transparentKey);
        // The reported rectangle is the clipped target area: it starts at the first drawn pixel
        // and is Count pixels wide and high.
        Changed(CRect(xs.FirstTarget(), ys.FirstTarget(), xs.FirstTarget() + xs.Count(),
                      ys.FirstTarget() + ys.Count()));
    } catch (const std::bad_alloc&) {
        return false; // no scratch memory: nothing drawn
    }
    return true;
}
