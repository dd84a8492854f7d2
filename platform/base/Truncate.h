#pragma once
// Conversion of view arithmetic (zoom products, physical scales) from double to pixels.
#include <cmath>
#include <limits>

// The integer part of v (toward zero), held within the int range; 0 when v is not a number.
inline int TruncToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
