/*
 * Converts dialog-unit rectangles to pixels; for example left 10 with cxChar 7 becomes MulDiv(10,
 * 7, 4) = 17.5, rounded to 18.
 */
#include "platform/dialog/DialogUnits.h"

#include "platform/dialog/DialogTypes.h"

CRect MapDialogUnits(const CRect& rcUnits, const DialogBaseUnits& units) {
    return CRect(MulDiv(rcUnits.left, units.cxChar, 4), MulDiv(rcUnits.top, units.cyChar, 8),
                 MulDiv(rcUnits.right, units.cxChar, 4), MulDiv(rcUnits.bottom, units.cyChar, 8));
}
