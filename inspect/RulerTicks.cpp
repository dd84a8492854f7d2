#include "inspect/RulerTicks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The smallest step of 1, 2 or 5 times a power of ten that is at least dLeast: as the multiple
// and the power's exponent, so that labels are written from integers.
void NiceStep(double dLeast, int& nMultiple, int& nExponent) {
    nExponent = static_cast<int>(std::floor(std::log10(dLeast)));
    for (const int n : {1, 2, 5, 10})
        if (n * std::pow(10.0, nExponent) >= dLeast * (1 - 1e-12)) {
            nMultiple = n == 10 ? 1 : n;
            if (n == 10) ++nExponent;
            return;
        }
    nMultiple = 1;
    ++nExponent;
}

// The value n x 10^e written with the decimals 10^e needs.
std::string Label(long long n, int nExponent) {
    char text[64];
    if (n == 0) return "0";
    if (nExponent >= 0) {
        std::snprintf(text, sizeof text, "%lld",
                      n * static_cast<long long>(std::pow(10, nExponent)));
        return text;
    }
    const int nDecimals = -nExponent;
    std::snprintf(text, sizeof text, "%.*f", nDecimals,
                  static_cast<double>(n) * std::pow(10.0, nExponent));
    return text;
}

} // namespace

std::vector<RulerTick> RulerTicks(double dStart, double dPixelsPerUnit, int nLength,
                                  double dMinGap) {
    std::vector<RulerTick> ticks;
    if (!(dPixelsPerUnit > 0) || !std::isfinite(dPixelsPerUnit) || !std::isfinite(dStart) ||
        nLength <= 0 || !(dMinGap > 0))
        return ticks;
    int nMultiple = 1, nExponent = 0;
    NiceStep(dMinGap / dPixelsPerUnit, nMultiple, nExponent);
    // A minor step is a fifth of the labelled one: 10^(e-1) times twice the multiple.
    const double dUnit = std::pow(10.0, nExponent - 1);
    const long long nMinor = 2LL * nMultiple; // minor step in units of dUnit
    const double dMinor = static_cast<double>(nMinor) * dUnit;
    const double dEnd = dStart + nLength / dPixelsPerUnit;
    const long long nFirst = static_cast<long long>(std::floor(dStart / dMinor));
    const long long nLast = static_cast<long long>(std::ceil(dEnd / dMinor));
    for (long long n = nFirst; n <= nLast; ++n) {
        const double dValue = static_cast<double>(n) * dMinor;
        RulerTick tick;
        tick.dPixel = (dValue - dStart) * dPixelsPerUnit;
        if (tick.dPixel < -1 || tick.dPixel > nLength + 1) continue;
        tick.bMajor = n % 5 == 0;
        // The label from the whole number of labelled steps: k x multiple x 10^e.
        if (tick.bMajor) tick.sLabel = Label(n / 5 * nMultiple, nExponent);
        ticks.push_back(std::move(tick));
    }
    return ticks;
}
