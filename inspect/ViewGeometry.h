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

// For every device pixel along an axis, the texels of a level (texel i covering dots
// [i << k, (i + 1) << k) within [0, nDots)) it covers and their shares of the pixel's area; the
// share outside the job goes to the background.
struct AreaTaps {
    std::vector<int> first;          // per pixel: first texel, or 0 when none
    std::vector<int> count;          // per pixel: number of texels
    std::vector<std::size_t> offset; // per pixel: where its weights start
    std::vector<float> weight;       // shares, texel by texel
    std::vector<float> background;   // per pixel: the share outside the job
    int nLowest = 0;                 // the range of texels any pixel touches
    int nHighest = -1;

    void Build(double dOrigin, double dScale, int nPixels, int nDots, int k);
};
