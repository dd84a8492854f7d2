#pragma once
// The fonts dialogs are laid out and drawn with, and icon images as Qt images.
#include "platform/CString.h"
#include "platform/dialog/DialogUnits.h"
#include "platform/gdi/PixelSurface.h"

#include <QFont>
#include <QImage>

// The family that draws the dialog font a template names: the shell dialog font becomes a
// font with simplified Chinese forms, so the program's Chinese texts render as Chinese.
QString DialogFontFamily(const CString& fontName);
// The font of that name at that size (points at 96 dots per inch; 8 points when none is given).
QFont DialogFont(const CString& fontName, int nPointSize);
// Average Latin letter width and cell height of the font, in pixels.
DialogBaseUnits BaseUnitsOf(const QFont& font);
// A copy of a 0xAARRGGBB surface as a Qt image with alpha.
QImage ImageOf(const PixelSurface& surface);
