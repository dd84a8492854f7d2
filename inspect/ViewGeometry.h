#pragma once
// Where a view looks: the dot coordinates of its top-left corner and its magnification on each
// axis in device pixels per dot. Device pixel p (0-based) along an axis covers the dots
// [origin + p / scale, origin + (p + 1) / scale).
#include <cstdint>
#include <vector>

struct ViewGeometry {
    double dOriginX = 0;
    double dOriginY = 0;
    double dPixelsPerDotX = 1;
    double dPixelsPerDotY = 1;

    // True when the numbers are finite and the scales lie within [1/65536, 256].
    bool IsValid() const;
};

// The largest magnification the view offers, in device pixels per dot.
constexpr double kMaxZoom = 32;

// Device pixels per dot on each axis for a zoom given in device pixels per dot along the axis of
// finer dots. With bSquareDots (or equal resolutions, or a missing one) both axes get the zoom;
// otherwise the coarser axis is stretched so the job keeps its physical proportions.
struct DotScale {
    double dX = 1;
    double dY = 1;
};
DotScale ScaleForZoom(double dZoom, int nDpiX, int nDpiY, bool bSquareDots);

// The zoom at which a job of nWidth x nHeight dots just fits a view of nViewWidth x nViewHeight.
double FitZoom(int nWidth, int nHeight, int nDpiX, int nDpiY, bool bSquareDots, int nViewWidth,
               int nViewHeight);

// The dot under the centre of device pixel p, or -1 outside [0, nDots).
int DotAtPixelCentre(double dOrigin, double dScale, int p, int nDots);
