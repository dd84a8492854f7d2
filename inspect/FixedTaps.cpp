#include "inspect/FixedTaps.h"

#include <algorithm>
#include <cmath>

void FixedTaps::Build(double dOrigin, double dScale, int nPixels, int nDots, int k) {
    const std::size_t n = static_cast<std::size_t>(std::max(nPixels, 0));
    first.assign(n, 0);
    count.assign(n, 0);
    offset.assign(n, 0);
    inside.assign(n, 0);
    weight.clear();
    nLowest = 0;
    nHighest = -1;
    bool bAny = false;
    const double dSide = static_cast<double>(std::int64_t{1} << k);
    for (std::size_t p = 0; p < n; ++p) {
        offset[p] = static_cast<std::uint32_t>(weight.size());
        const double a = dOrigin + static_cast<double>(p) / dScale;
        const double b = dOrigin + static_cast<double>(p + 1) / dScale;
        const double ca = std::max(a, 0.0);
        const double cb = std::min(b, static_cast<double>(nDots));
        if (cb <= ca) continue;
        const int i0 = static_cast<int>(std::floor(ca / dSide));
        const int i1 = std::max(i0, static_cast<int>(std::ceil(cb / dSide)) - 1);
        double dCovered = 0;
        std::uint32_t nSoFar = 0;
        for (int i = i0; i <= i1; ++i) {
            const double ta = std::max(ca, i * dSide);
            const double tb = std::min(cb, (i + 1) * dSide);
            dCovered += std::max(0.0, tb - ta) / (b - a);
            const auto nUpTo = static_cast<std::uint32_t>(
                std::min<double>(kOne, std::floor(dCovered * kOne + 0.5)));
            weight.push_back(static_cast<std::uint16_t>(std::max(nUpTo, nSoFar) - nSoFar));
            nSoFar = std::max(nUpTo, nSoFar);
        }
        first[p] = i0;
        count[p] = i1 - i0 + 1;
        inside[p] = nSoFar;
        nLowest = bAny ? std::min(nLowest, i0) : i0;
        nHighest = bAny ? std::max(nHighest, i1) : i1;
        bAny = true;
    }
}

int FixedTaps::MaxCount() const {
    return count.empty() ? 0 : *std::max_element(count.begin(), count.end());
}

void FixedTaps::Padded(int nTaps, std::vector<std::uint32_t>& start,
                       std::vector<std::uint16_t>& weights) const {
    const std::size_t n = first.size();
    const std::size_t nPer = static_cast<std::size_t>(std::max(nTaps, 0));
    start.assign(n, 0);
    weights.assign(n * nPer, 0);
    for (std::size_t p = 0; p < n; ++p) {
        if (count[p] == 0) continue;
        start[p] = static_cast<std::uint32_t>(first[p] - nLowest);
        std::copy_n(weight.begin() + offset[p], count[p], weights.begin() + p * nPer);
    }
}
