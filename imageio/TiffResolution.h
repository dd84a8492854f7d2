#pragma once
// The resolution a TIFF's tags give, as the whole dots per inch a .prn holds.
#include <cstdint>
#include <optional>
#include <string>

// The XResolution, YResolution and ResolutionUnit tags as found (a tag left out is nothing; the
// unit defaults to inches, as the tag does).
struct TiffResolution {
    std::optional<double> x;
    std::optional<double> y;
    std::uint16_t nUnit = 2; // RESUNIT_INCH
};

// The dots per inch of the tags, centimetres converted and each rounded to the nearest whole
// number; nothing, with what was found in sProblem, when they give no resolution of at least 1
// dot per inch (tags missing, a unit-less ratio, zero or a fraction rounding to 0, or more than
// a .prn holds).
struct TiffDpi {
    int nX = 0;
    int nY = 0;
};
std::optional<TiffDpi> DpiOfResolution(const TiffResolution& resolution, std::string& sProblem);
