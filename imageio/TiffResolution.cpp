/*
 * Turns the resolution tags into whole dots per inch. Missing tags, a unit other than inch or
 * centimetre, or figures that round outside 1 to INT32_MAX each give a refusal text naming what
 * was found, in place of a value.
 */
#include "imageio/TiffResolution.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <tiff.h>

namespace {

// A figure as read, to the six digits a float holds: "300", "0.4", "118.11", "1e+30".
std::string Figure(double d) {
    char sz[32];
    std::snprintf(sz, sizeof sz, "%.6g", d); // the tags are read as floats
    return sz;
}

// Dots per inch rounded to a whole number, or nothing when that is not a positive int.
std::optional<int> WholeDpi(double dPerUnit, double dUnitsPerInch) {
    // Centimetres are scaled by 2.54 before rounding. 118.11 dots per centimetre gives 299.9994
    // and so 300 dpi, while 0.4 dpi rounds to 0 and is refused.
    const double dDpi = std::round(dPerUnit * dUnitsPerInch);
    // The range test is negated so that NaN, which fails every comparison, is refused too.
    if (!(dDpi >= 1 && dDpi <= std::numeric_limits<std::int32_t>::max())) return std::nullopt;
    return static_cast<int>(dDpi);
}

} // namespace

std::optional<TiffDpi> DpiOfResolution(const TiffResolution& r, std::string& sProblem) {
    if (!r.x || !r.y) {
        sProblem = !r.x && !r.y ? "no resolution tags"
                                : std::string("only a ") + (r.x ? "horizontal" : "vertical") +
                                      " resolution tag";
        return std::nullopt;
    }
    // The unit name is picked before the unit check but read only in the rounding message, where
    // the unit can only be inches or centimetres.
    const char* pszUnit = r.nUnit == RESUNIT_CENTIMETER ? "dots per centimetre" : "dots per inch";
    if (r.nUnit != RESUNIT_INCH && r.nUnit != RESUNIT_CENTIMETER) {
        sProblem =
            "a resolution of " + Figure(*r.x) + " x " + Figure(*r.y) +
            (r.nUnit == RESUNIT_NONE ? " without a unit, which gives only the dots' proportions"
                                     : " in an unknown unit (" + std::to_string(r.nUnit) + ")");
        return std::nullopt;
    }
    const double dUnitsPerInch = r.nUnit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    const std::optional<int> nX = WholeDpi(*r.x, dUnitsPerInch);
    const std::optional<int> nY = WholeDpi(*r.y, dUnitsPerInch);
    if (!nX || !nY) {
        sProblem = "a resolution of " + Figure(*r.x) + " x " + Figure(*r.y) + " " + pszUnit +
                   ", which does not round to a whole number of dots per inch from 1 to " +
                   std::to_string(std::numeric_limits<std::int32_t>::max());
        return std::nullopt;
    }
    return TiffDpi{*nX, *nY};
}
