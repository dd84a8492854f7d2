#pragma once
// The program's bitmap resources: images registered under an identifier, loaded by
// CBitmap::LoadBitmap.
#include "platform/Types.h"
#include "platform/gdi/PixelSurface.h"

#include <optional>

// Registers (or replaces) the image for that identifier.
void RegisterBitmapResource(UINT id, PixelSurface image);
// A copy of the image registered for that identifier, nothing when there is none.
std::optional<PixelSurface> FindBitmapResource(UINT id);
