#pragma once
// The application icon, drawn rather than stored: four overlapping ink discs (cyan, magenta,
// yellow, black) whose overlaps mix as printed inks do.
#include "platform/gdi/PixelSurface.h"

#include <string>

// An nSize x nSize icon; pixels outside the discs are transparent.
PixelSurface DrawInkDiscsIcon(int nSize);

// The same icon as scalable SVG on a canvas of nSize x nSize user units: every region where a
// set of discs overlaps is painted in the product of their colours, so that it matches the
// drawn icon without relying on blend modes.
std::string InkDiscsIconSvg(int nSize);
