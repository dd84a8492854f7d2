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
    return {dZoom * nDpiY / nDpiX, dZoom};
}

double FitZoom(int nWidth, int nHeight, int nDpiX, int nDpiY, bool bSquareDots, int nViewWidth,
               int nViewHeight) {
    if (nWidth <= 0 || nHeight <= 0 || nViewWidth <= 0 || nViewHeight <= 0) return 1;
    const DotScale unit = ScaleForZoom(1, nDpiX, nDpiY, bSquareDots);
    return std::min(nViewWidth / (nWidth * unit.dX), nViewHeight / (nHeight * unit.dY));
}

int DotAtPixelCentre(double dOrigin, double dScale, int p, int nDots) {
    const double d = std::floor(dOrigin + (p + 0.5) / dScale);
    return d >= 0 && d < nDots ? static_cast<int>(d) : -1;
}

void AreaTaps::Build(double dOrigin, double dScale, int nPixels, int nDots, int k) {
    const std::size_t n = static_cast<std::size_t>(std::max(nPixels, 0));
    first.assign(n, 0);
    count.assign(n, 0);
    offset.assign(n, 0);
    background.assign(n, 1.0f);
    weight.clear();
    nLowest = 0;
    nHighest = -1;
    bool bAny = false;
    const double dSide = static_cast<double>(std::int64_t{1} << k);
    for (std::size_t p = 0; p < n; ++p) {
        offset[p] = weight.size();
        const double a = dOrigin + static_cast<double>(p) / dScale;
        const double b = dOrigin + static_cast<double>(p + 1) / dScale;
        const double ca = std::max(a, 0.0);
        const double cb = std::min(b, static_cast<double>(nDots));
        if (cb <= ca) continue;
        const int i0 = static_cast<int>(std::floor(ca / dSide));
        const int i1 = static_cast<int>(std::ceil(cb / dSide)) - 1;
        double dInside = 0;
        for (int i = i0; i <= i1; ++i) {
            const double ta = std::max(ca, i * dSide);
            const double tb = std::min(cb, (i + 1) * dSide);
            const double w = std::max(0.0, tb - ta) / (b - a);
            weight.push_back(static_cast<float>(w));
            dInside += w;
        }
        first[p] = i0;
        count[p] = i1 - i0 + 1;
        background[p] = static_cast<float>(std::max(0.0, 1.0 - dInside));
        nLowest = bAny ? std::min(nLowest, i0) : i0;
        nHighest = bAny ? std::max(nHighest, i1) : i1;
        bAny = true;
    }
}
