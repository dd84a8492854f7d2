#pragma once
// Dialog units: a quarter of the dialog font's average character width horizontally and an eighth
// of its character height vertically.
#include "platform/gdi/Geometry.h"

struct DialogBaseUnits {
    int cxChar = 0; // average width of the font's Latin letters, in pixels
    int cyChar = 0; // character cell height (ascent plus descent), in pixels
};

// Converts a rectangle from dialog units to pixels: x * cxChar / 4 and y * cyChar / 8, each
// rounded to the nearest pixel.
CRect MapDialogUnits(const CRect& rcUnits, const DialogBaseUnits& units);
