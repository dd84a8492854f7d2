#pragma once
// Stretches by averaging, for each drawn target pixel, the source area under it (a separable box
// filter). One pass over the source rows: each row of a span is added into per-column integer
// accumulators, then every target pixel sums its columns and divides by its area, rounding.
// Large sources are split by target rows over two threads; the call returns when both are done.
#include "platform/gdi/AxisSpans.h"
#include "platform/gdi/RasterTarget.h"

class BoxFilterStretch {
public:
    // May throw std::bad_alloc before drawing anything (the scratch rows are allocated first).
    static void Draw(const RasterSource& src, const RasterTarget& dst, const AxisSpans& xs,
                     const AxisSpans& ys);
};
