#pragma once
// The ticks of a ruler along a view: a labelled tick every step of 1, 2 or 5 times a power of ten
// units, at least a given number of pixels apart, and four unlabelled ones between. Every tick is
// a whole number of minor steps, and every label is written from that whole number, so that no
// rounding of summed steps shows ("-1.11022e-16" where 0 is meant).
#include <string>
#include <vector>

struct RulerTick {
    double dPixel = 0; // from the start of the ruler
    bool bMajor = false;
    std::string sLabel; // on major ticks: the value in units, as few decimals as the step needs
};

// The ticks of the units [dStart, dStart + nLength / dPixelsPerUnit) over nLength pixels, labels
// at least dMinGap pixels apart; none when the scale is not positive and finite.
std::vector<RulerTick> RulerTicks(double dStart, double dPixelsPerUnit, int nLength,
                                  double dMinGap);
