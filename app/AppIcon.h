#pragma once
// The application icon, drawn rather than stored: four overlapping ink discs (cyan, magenta,
// yellow, black) whose overlaps mix as printed inks do.
#include "platform/gdi/PixelSurface.h"

// An nSize x nSize icon; pixels outside the discs are transparent.
PixelSurface DrawInkDiscsIcon(int nSize);
