#pragma once
// Small jobs for the inspector's tests: random codes at a depth, stored as the reader stores them.
#include "inspect/InspectedJob.h"

#include <functional>

// nLayers layers of nWidth x nHeight random codes at nColorBit bits, read back to dot values.
InspectedJob RandomJob(unsigned nColorBit, int nLayers, int nWidth, int nHeight,
                       std::uint64_t nSeed, int nDpiX = 720, int nDpiY = 720);

// A job whose layer l holds the full dot where fnInked(l, x, y), else no ink.
InspectedJob PatternJob(unsigned nColorBit, int nLayers, int nWidth, int nHeight,
                        const std::function<bool(int, int, int)>& fnInked);
