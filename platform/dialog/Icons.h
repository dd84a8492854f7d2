#pragma once
// Icons: images registered as resources under an identifier (several sizes per identifier), loaded
// as shared handles, drawn onto device contexts.
#include "platform/Types.h"
#include "platform/dialog/DialogTypes.h"
#include "platform/gdi/PixelSurface.h"
#include "platform/window/WindowTypes.h"

#include <vector>

class CDC;

// What an icon handle points at: the same picture at one or more sizes. Pixels are 0xAARRGGBB;
// alpha below 128 is transparent.
struct IconObject {
    std::vector<PixelSurface> images;

    // The image of exactly that size, else the largest; null when there is none.
    const PixelSurface* Image(int cx, int cy) const;
};

// Adds the image to the icon resource nID, replacing an image of the same size. Handles already
// loaded see the change.
void RegisterIconResource(UINT nID, PixelSurface image);
// The icon resource nID (the same handle on every call, valid for the program's life); null when
// none is registered.
HICON LoadIconResource(UINT nID);

// Draws the icon at its standard size (SM_CXICON x SM_CYICON) with its top-left corner at (x, y);
// FALSE for a null DC or icon.
BOOL DrawIcon(CDC* pDC, int x, int y, HICON hIcon);

// SM_CXICON, SM_CYICON (32) and SM_CXSMICON, SM_CYSMICON (16); 0 for anything else.
int GetSystemMetrics(int nIndex);
