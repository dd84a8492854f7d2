/*
 * Turns a view's origin and per-axis scales into a validity check, per-axis zooms, a fit-to-view
 * zoom and the dot under a pixel centre; FitZoom uses ScaleForZoom at zoom 1 so stretched axes are
 * fitted too.
 */
#include "inspect/ViewGeometry.h"

#include <algorithm>
#include <cmath>

bool ViewGeometry::IsValid() const {
    const auto scaleOk = [](double d) { return std::isfinite(d) && d >= 1.0 / 65536 && d <= 256; };
    return std::isfinite(dOriginX) && std::isfinite(dOriginY) && std::abs(dOriginX) < 1e9 &&
           std::abs(dOriginY) < 1e9 && scaleOk(dPixelsPerDotX) && scaleOk(dPixelsPerDotY);
}

DotScale ScaleForZoom(double dZoom, int nDpiX, int nDpiY, bool bSquareDots) {
    if (bSquareDots || nDpiX <= 0 || nDpiY <= 0 || nDpiX == nDpiY) return {dZoom, dZoom};
    // The finer axis (more dots per inch) has the smaller dots: it gets the zoom itself.
    if (nDpiX > nDpiY) return {dZoom, dZoom * nDpiX / nDpiY};
    // E.g. 360 x 720 dpi at zoom 2 gives {4, 2}.
    return {dZoom * nDpiY / nDpiX, dZoom};
}

double FitZoom(int nWidth, int nHeight, int nDpiX, int nDpiY, bool bSquareDots, int nViewWidth,
               int nViewHeight) {
    if (nWidth <= 0 || nHeight <= 0 || nViewWidth <= 0 || nViewHeight <= 0) return 1;
    const DotScale unit = ScaleForZoom(1, nDpiX, nDpiY, bSquareDots);
    // The smaller ratio, so both axes fit: 1000 x 500 dots at unit {2, 1} in 800 x 600 gives
    // min(0.4, 1.2) = 0.4.
    return std::min(nViewWidth / (nWidth * unit.dX), nViewHeight / (nHeight * unit.dY));
}

int DotAtPixelCentre(double dOrigin, double dScale, int p, int nDots) {
    // E.g. origin 10, scale 2, p 3: 10 + 3.5 / 2 = 11.75, dot 11.
    const double d = std::floor(dOrigin + (p + 0.5) / dScale);
    return d >= 0 && d < nDots ? static_cast<int>(d) : -1;
}
