#pragma once
// Fills, rectangles and ellipses on a 32-bit target, clipped to it. Each returns the target
// rectangle it may have changed (empty when it drew nothing).
#include "platform/gdi/Geometry.h"
#include "platform/gdi/RasterTarget.h"

#include <cstdint>
#include <optional>

struct ShapeStyle {
    std::optional<std::uint32_t> fill; // the brush colour; none for a hollow brush
    bool outline = false;              // false for a null pen
    int penStyle = 0;                  // PS_SOLID, PS_DASH ...; styles apply to 1-pixel pens
    int penWidth = 1;
    std::uint32_t penColour = 0xFF000000u;
    std::optional<std::uint32_t> gapColour; // gaps of styled pens in OPAQUE background mode
};

class ShapeRasteriser {
public:
    static CRect FillRect(const RasterTarget& target, const CRect& rect, std::uint32_t colour);
    // The outline is drawn inside the rectangle (pen width pixels), the fill inside the outline.
    static CRect Rectangle(const RasterTarget& target, CRect rect, const ShapeStyle& style);
    // The ellipse inscribed in the rectangle; styled outlines are drawn solid.
    static CRect Ellipse(const RasterTarget& target, CRect rect, const ShapeStyle& style);

private:
    static void StyledFrame(const RasterTarget& target, const CRect& rect, const ShapeStyle& style);
};
