// Compiled as a part of the .prn format's layer, which must not see the inspector's core above it:
// the include below is to fail ("No such file"), so that the build, not a review, keeps the layers.
#include "inspect/InkOrder.h"
