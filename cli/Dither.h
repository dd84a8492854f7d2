#pragma once
// Floyd-Steinberg error diffusion of an ink layer to the dot values a file of a given depth
// reads back, as a halftoning RIP would, so that tones survive 1, 2 and 4 bits per dot.
#include <opencv2/core.hpp>

// The largest dot value a file of nColorBit bits per dot reads back (255, or 240 at 4 bits),
// and the step between neighbouring values (255, 85, 16 or 1).
int ReadBackStep(unsigned nColorBit);
int ReadBackMax(unsigned nColorBit);

// Replaces every dot of the 8-bit single-channel layer by a read-back value of nColorBit bits
// per dot, carrying each dot's error to its unvisited neighbours (serpentine rows). Values above
// the largest read-back value are taken as that value. At 8 bits the layer is left as it is.
void DitherLayer(cv::Mat& layer, unsigned nColorBit);
