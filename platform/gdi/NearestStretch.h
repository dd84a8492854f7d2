#pragma once
// Stretches by taking, for each drawn target pixel, the first source pixel of its span; with a
// transparent key, source pixels of that colour are left out.
#include "platform/gdi/AxisSpans.h"
#include "platform/gdi/RasterTarget.h"

#include <cstdint>
#include <optional>

class NearestStretch {
public:
    static void Draw(const RasterSource& src, const RasterTarget& dst, const AxisSpans& xs,
                     const AxisSpans& ys, std::optional<std::uint32_t> transparentKey);
};
