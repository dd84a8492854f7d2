#pragma once
// Everything of the graphics layer in one include.
#include "platform/gdi/BitmapInfo.h"
#include "platform/gdi/BitmapResources.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CBrush.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/CPen.h"
#include "platform/gdi/Color.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/Geometry.h"
#include "platform/gdi/PixelSurface.h"
