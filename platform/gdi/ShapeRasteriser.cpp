#include "platform/gdi/ShapeRasteriser.h"

#include "platform/gdi/GdiTypes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// On and off run lengths of the styled pens, starting with a drawn run.
std::vector<int> DashPattern(int style) {
    switch (style) {
    case PS_DASH:
        return {18, 6};
    case PS_DOT:
        return {3, 3};
    case PS_DASHDOT:
        return {9, 6, 3, 6};
    case PS_DASHDOTDOT:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

bool IsStyled(int style) {
    return !DashPattern(style).empty();
}

// Whether position pos along a styled outline falls on a drawn run.
class Dashes {
public:
    explicit Dashes(int style) : m_runs(DashPattern(style)) {
        for (int r : m_runs)
            m_period += r;
    }
    bool On(std::int64_t pos) const {
        std::int64_t p = pos % m_period;
        for (std::size_t k = 0; k < m_runs.size(); ++k) {
            if (p < m_runs[k]) return k % 2 == 0;
            p -= m_runs[k];
        }
        return false;
    }

private:
    std::vector<int> m_runs;
    std::int64_t m_period = 0;
};

void PutSpan(const RasterTarget& t, int y, std::int64_t x0, std::int64_t x1, std::uint32_t c) {
    if (y < 0 || y >= t.height) return;
    x0 = std::max<std::int64_t>(x0, 0);
    x1 = std::min<std::int64_t>(x1, t.width);
    if (x0 >= x1) return;
    std::fill(t.Row(y) + x0, t.Row(y) + x1, c);
}

} // namespace

CRect ShapeRasteriser::FillRect(const RasterTarget& target, const CRect& rect,
                                std::uint32_t colour) {
    CRect r;
    if (target.IsEmpty() || !r.IntersectRect(rect, target.Bounds())) return {};
    for (int y = r.top; y < r.bottom; ++y)
        std::fill(target.Row(y) + r.left, target.Row(y) + r.right, colour);
    return r;
}

void ShapeRasteriser::StyledFrame(const RasterTarget& t, const CRect& r, const ShapeStyle& s) {
    // The outline is walked clockwise from the top-left corner: top edge left to right, right edge
    // downwards, bottom edge right to left, left edge upwards; each pixel once.
    const Dashes dashes(s.penStyle);
    const std::int64_t w = static_cast<std::int64_t>(r.right) - r.left;
    const std::int64_t h = static_cast<std::int64_t>(r.bottom) - r.top;
    auto put = [&](std::int64_t x, std::int64_t y, std::int64_t pos) {
        if (dashes.On(pos))
            t.Row(static_cast<int>(y))[x] = s.penColour;
        else if (s.gapColour)
            t.Row(static_cast<int>(y))[x] = *s.gapColour;
    };
    const std::int64_t xLo = std::max<std::int64_t>(r.left, 0);
    const std::int64_t xHi = std::min<std::int64_t>(r.right, t.width);
    const std::int64_t yLo = std::max<std::int64_t>(r.top + 1, 0);
    const std::int64_t yHi = std::min<std::int64_t>(r.bottom, t.height); // right edge rows
    // Top edge: positions 0 .. w-1.
    if (r.top >= 0 && r.top < t.height)
        for (std::int64_t x = xLo; x < xHi; ++x)
            put(x, r.top, x - r.left);
    // Right edge: rows top+1 .. bottom-1, positions w .. w+h-2.
    const std::int64_t right = static_cast<std::int64_t>(r.right) - 1;
    if (right >= 0 && right < t.width)
        for (std::int64_t y = yLo; y < yHi; ++y)
            put(right, y, w + (y - r.top - 1));
    // Bottom edge (when taller than one row): columns right-1 .. left, positions w+h-1 ...
    const std::int64_t bottom = static_cast<std::int64_t>(r.bottom) - 1;
    if (h > 1 && bottom >= 0 && bottom < t.height)
        for (std::int64_t x = std::min<std::int64_t>(right - 1, t.width - 1); x >= xLo; --x)
            put(x, bottom, w + h - 1 + (right - 1 - x));
    // Left edge (when wider than one column): rows bottom-1 .. top+1, positions 2w+h-2 ...
    if (w > 1 && r.left >= 0 && r.left < t.width)
        for (std::int64_t y = std::min<std::int64_t>(bottom - 1, t.height - 1); y >= yLo; --y)
            put(r.left, y, 2 * w + h - 2 + (bottom - 1 - y));
}

CRect ShapeRasteriser::Rectangle(const RasterTarget& target, CRect rect, const ShapeStyle& style) {
    rect.NormalizeRect();
    if (target.IsEmpty() || rect.IsRectEmpty()) return {};
    CRect changed;
    if (!changed.IntersectRect(rect, target.Bounds())) return {};
    CRect inside = rect;
    if (style.outline) {
        const int maxWidth = std::max(rect.Width(), rect.Height());
        const int pw = std::min(style.penWidth, maxWidth);
        if (pw == 1 && IsStyled(style.penStyle)) {
            StyledFrame(target, rect, style);
        } else {
            // A solid frame of pw pixels: top and bottom bands, then the two side bands.
            const LONG innerTop = std::min<LONG>(rect.top + pw, rect.bottom);
            const LONG innerBottom = std::max<LONG>(rect.bottom - pw, innerTop);
            FillRect(target, CRect(rect.left, rect.top, rect.right, innerTop), style.penColour);
            FillRect(target, CRect(rect.left, innerBottom, rect.right, rect.bottom),
                     style.penColour);
            const LONG innerLeft = std::min<LONG>(rect.left + pw, rect.right);
            const LONG innerRight = std::max<LONG>(rect.right - pw, innerLeft);
            FillRect(target, CRect(rect.left, innerTop, innerLeft, innerBottom), style.penColour);
            FillRect(target, CRect(innerRight, innerTop, rect.right, innerBottom), style.penColour);
        }
        inside = CRect(rect.left + pw, rect.top + pw, rect.right - pw, rect.bottom - pw);
    }
    if (style.fill && !inside.IsRectEmpty()) FillRect(target, inside, *style.fill);
    return changed;
}

CRect ShapeRasteriser::Ellipse(const RasterTarget& target, CRect rect, const ShapeStyle& style) {
    rect.NormalizeRect();
    if (target.IsEmpty() || rect.IsRectEmpty()) return {};
    CRect changed;
    if (!changed.IntersectRect(rect, target.Bounds())) return {};
    // Pixel (x, y) belongs to an ellipse when its centre lies inside it.
    const double cx = (static_cast<double>(rect.left) + rect.right) / 2;
    const double cy = (static_cast<double>(rect.top) + rect.bottom) / 2;
    const double ax = static_cast<double>(rect.Width()) / 2;
    const double ay = static_cast<double>(rect.Height()) / 2;
    const double pw = style.outline ? std::min<double>(style.penWidth, std::max(ax, ay)) : 0;
    const double bx = ax - pw; // the inner ellipse, inside the outline
    const double by = ay - pw;
    // The columns [x0, x1) of row centre dy of an ellipse of half axes a, b.
    auto span = [&](double a, double b, double dy, std::int64_t& x0, std::int64_t& x1) {
        x0 = x1 = 0;
        if (a <= 0 || b <= 0 || std::abs(dy) > b) return;
        const double q = dy / b;
        const double half = a * std::sqrt(std::max(0.0, 1 - q * q));
        x0 = static_cast<std::int64_t>(std::ceil(cx - half - 0.5));
        x1 = static_cast<std::int64_t>(std::floor(cx + half - 0.5)) + 1;
        if (x1 < x0) x1 = x0;
    };
    for (int y = changed.top; y < changed.bottom; ++y) {
        const double dy = y + 0.5 - cy;
        std::int64_t o0, o1, i0, i1;
        span(ax, ay, dy, o0, o1);
        if (o0 >= o1) continue;
        span(bx, by, dy, i0, i1);
        if (!style.outline) {
            if (style.fill) PutSpan(target, y, o0, o1, *style.fill);
            continue;
        }
        if (i0 >= i1) {
            PutSpan(target, y, o0, o1, style.penColour);
            continue;
        }
        PutSpan(target, y, o0, i0, style.penColour);
        PutSpan(target, y, i1, o1, style.penColour);
        if (style.fill) PutSpan(target, y, i0, i1, *style.fill);
    }
    return changed;
}
