#include "reduce/PreviewSize.h"

#include <algorithm>
#include <cmath>

namespace {

std::uint32_t Side(double dSide, std::uint32_t nMax) {
    return static_cast<std::uint32_t>(std::clamp<double>(std::llround(dSide), 1.0, double(nMax)));
}

} // namespace

PreviewSize FitPreview(std::uint32_t nWidth, std::uint32_t nHeight, int nDpiX, int nDpiY,
                       std::uint32_t nBoxWidth, std::uint32_t nBoxHeight, bool bSquareDots) {
    const bool bDpi = !bSquareDots && nDpiX > 0 && nDpiY > 0;
    // The job's printed width and height, in any one unit.
    const double dWidth = bDpi ? double(nWidth) / nDpiX : double(nWidth);
    const double dHeight = bDpi ? double(nHeight) / nDpiY : double(nHeight);
    double dScale = std::min(nBoxWidth / dWidth, nBoxHeight / dHeight);
    // An output pixel spans at least a dot each way: shrink the box's size to the job where the
    // job is smaller.
    dScale = std::min({dScale, nWidth / dWidth, nHeight / dHeight});
    return {Side(dWidth * dScale, nWidth), Side(dHeight * dScale, nHeight)};
}

PreviewSize ScalePreview(std::uint32_t nWidth, std::uint32_t nHeight, double dScale) {
    return {Side(nWidth * dScale, nWidth), Side(nHeight * dScale, nHeight)};
}
