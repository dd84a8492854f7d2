#pragma once
// What the inspector reads under the cursor: the position in dots, mm and inches, and each
// layer's stored code and ink % averaged over a square sampling window clipped at the job's edges,
// as a densitometer does. Ink % is the stored code over the largest code of the depth, so a full
// dot reads 100 % at every depth.
#include "inspect/InspectedJob.h"

#include <cstdint>
#include <optional>
#include <vector>

struct LayerReading {
    unsigned nCode = 0;     // the stored code of the dot itself
    double dMeanCode = 0;   // the code averaged over the window
    double dInkPercent = 0; // the window's mean ink, 0..100
};

struct Readout {
    int nDotX = 0;
    int nDotY = 0;
    // The position from each axis' resolution; nothing when the file gives none.
    std::optional<double> dMmX, dMmY, dInchX, dInchY;
    int nWindow = 1;
    // The window after clipping: [nLeft, nRight) x [nTop, nBottom).
    int nLeft = 0, nTop = 0, nRight = 0, nBottom = 0;
    std::vector<LayerReading> layers;
    double dTotalInkPercent = 0; // the sum over the layers counted (all, unless chosen)
};

// The reading at dot coordinates (dX, dY) (the dot is their floor) with a window of nWindow dots
// (made odd, 1..101), the total taken over `totalOf` layers (every layer when empty). Nothing
// outside the job or for unusable layers.
std::optional<Readout> ReadAt(const InspectedJob& job, double dX, double dY, int nWindow,
                              const std::vector<int>& totalOf = {});

// A length of nDots at nDpi in mm and in inches; nothing without a resolution.
std::optional<double> DotsToMm(double dDots, int nDpi);
std::optional<double> DotsToInches(double dDots, int nDpi);
