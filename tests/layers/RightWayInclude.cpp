// The control beside WrongWayInclude.cpp: the same layer includes its own header and one below.
#include "color/CmykToRgb.h"
#include "prn/PrnHeader.h"
