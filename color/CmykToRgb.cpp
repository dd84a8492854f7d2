#include "prn/CPrnFile.h"
