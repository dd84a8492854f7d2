/*
 * Carries out a nearest-pixel stretch whose source columns and rows AxisSpans has already chosen.
 * Draw returns early on empty input, then picks a row loop specialised for the source's pixel
 * layout. Each target row reads one source row and, for each drawn column, the pixel at that
 * column's span start. When a 32-bit source maps one pixel per column with no key, a plain row
 * copy is used instead.
 */
#include "platform/gdi/NearestStretch.h"

namespace {

// The format is resolved at compile time, so the per-pixel loop has no format switch. The fourth
// byte of a 32-bit source is ignored, and PixelFromBgr supplies an opaque alpha.
template <RasterFormat F> std::uint32_t Fetch(const RasterSource& src, const BYTE* row, int x) {
    if constexpr (F == RasterFormat::Indexed8) {
        return src.palette[row[x]];
    } else if constexpr (F == RasterFormat::Bgr24) {
        const BYTE* p = row + static_cast<std::ptrdiff_t>(x) * 3;
        return PixelFromBgr(p[0], p[1], p[2]);
    } else {
        const BYTE* p = row + static_cast<std::ptrdiff_t>(x) * 4;
        return PixelFromBgr(p[0], p[1], p[2]);
    }
}

template <RasterFormat F>
void DrawRows(const RasterSource& src, const RasterTarget& dst, const AxisSpans& xs,
              const AxisSpans& ys, std::optional<std::uint32_t> key) {
    const int count = xs.Count();
    const int* sx = xs.Starts();
    for (int j = 0; j < ys.Count(); ++j) {
        const BYTE* srow = src.Row(ys.Start(j));
        // Writes start at the first target row and column the spans cover.
        std::uint32_t* drow = dst.Row(ys.FirstTarget() + j) + xs.FirstTarget();
        if (key) {
            const std::uint32_t k = *key;
            for (int i = 0; i < count; ++i) {
                const std::uint32_t p = Fetch<F>(src, srow, sx[i]);
                // A pixel equal to the key is skipped, leaving the target pixel as it was.
                if (p != k) drow[i] = p;
            }
        } else {
            for (int i = 0; i < count; ++i)
                drow[i] = Fetch<F>(src, srow, sx[i]);
        }
    }
}

// A 32-bit source drawn at its own size: whole rows at a time.
void CopyRows32(const RasterSource& src, const RasterTarget& dst, const AxisSpans& xs,
                const AxisSpans& ys) {
    const int count = xs.Count();
    for (int j = 0; j < ys.Count(); ++j) {
        const auto* s = reinterpret_cast<const std::uint32_t*>(src.Row(ys.Start(j))) + xs.Start(0);
        std::uint32_t* d = dst.Row(ys.FirstTarget() + j) + xs.FirstTarget();
        for (int i = 0; i < count; ++i)
            d[i] = s[i] | 0xFF000000u;
    }
}

bool IsUnitRun(const AxisSpans& xs) {
    // True when each span is one pixel long and the spans cover a run exactly Count wide. The
    // source columns then follow one another, so a straight copy from xs.Start(0) matches
    // per-column fetching.
    return xs.LongestSpan() == 1 && xs.Highest() - xs.Lowest() == xs.Count();
}

} // namespace

void NearestStretch::Draw(const RasterSource& src, const RasterTarget& dst, const AxisSpans& xs,
                          const AxisSpans& ys, std::optional<std::uint32_t> transparentKey) {
    // Nothing is drawn when either view has no pixels or no span was chosen.
    if (xs.IsEmpty() || ys.IsEmpty() || src.IsEmpty() || dst.IsEmpty()) return;
    switch (src.format) {
    case RasterFormat::Indexed8:
        DrawRows<RasterFormat::Indexed8>(src, dst, xs, ys, transparentKey);
        break;
    case RasterFormat::Bgr24:
        DrawRows<RasterFormat::Bgr24>(src, dst, xs, ys, transparentKey);
        break;
    case RasterFormat::Bgrx32:
        if (!transparentKey && IsUnitRun(xs))
            CopyRows32(src, dst, xs, ys);
        else
            DrawRows<RasterFormat::Bgrx32>(src, dst, xs, ys, transparentKey);
        break;
    }
}
