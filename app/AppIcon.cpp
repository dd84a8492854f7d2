#include "app/AppIcon.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>

namespace {

struct InkDisc {
    double dCenterX; // in icon widths
    double dCenterY;
    double dRadius;
    // Share of red, green and blue light the ink takes away, 0 to 1.
    std::array<double, 3> absorbs;
};

// Cyan takes red, magenta green, yellow blue; black takes all three.
constexpr std::array<InkDisc, 4> kDiscs = {{
    {0.35, 0.35, 0.27, {1.0, 0.0, 0.0}},
    {0.65, 0.35, 0.27, {0.0, 1.0, 0.0}},
    {0.35, 0.65, 0.27, {0.0, 0.0, 1.0}},
    {0.65, 0.65, 0.27, {0.85, 0.85, 0.85}},
}};

// Samples per pixel side: smooth edges at 16 and 32 pixels.
constexpr int kSubSamples = 4;

// The light left after the inks of the discs in nMask (bit k for disc k), as #rrggbb.
std::string MixedColour(unsigned nMask) {
    std::array<double, 3> light = {1.0, 1.0, 1.0};
    for (std::size_t k = 0; k < kDiscs.size(); ++k) {
        if ((nMask & (1u << k)) == 0) continue;
        for (int c = 0; c < 3; ++c)
            light[c] *= 1.0 - kDiscs[k].absorbs[c];
    }
    char szColour[8];
    std::snprintf(szColour, sizeof szColour, "#%02x%02x%02x",
                  static_cast<unsigned>(255.0 * light[0] + 0.5),
                  static_cast<unsigned>(255.0 * light[1] + 0.5),
                  static_cast<unsigned>(255.0 * light[2] + 0.5));
    return szColour;
}

std::string Number(double d) {
    char sz[32];
    std::snprintf(sz, sizeof sz, "%.3f", d);
    return sz;
}

} // namespace

std::string InkDiscsIconSvg(int nSize) {
    const double dSize = nSize;
    std::string sSvg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                       std::to_string(nSize) + "\" height=\"" + std::to_string(nSize) +
                       "\" viewBox=\"0 0 " + std::to_string(nSize) + " " + std::to_string(nSize) +
                       "\">\n  <defs>\n";
    const auto circle = [&](const InkDisc& disc) {
        return "<circle cx=\"" + Number(disc.dCenterX * dSize) + "\" cy=\"" +
               Number(disc.dCenterY * dSize) + "\" r=\"" + Number(disc.dRadius * dSize) + "\"";
    };
    for (std::size_t k = 0; k < kDiscs.size(); ++k)
        sSvg += "    <clipPath id=\"disc" + std::to_string(k) + "\">" + circle(kDiscs[k]) +
                "/></clipPath>\n";
    sSvg += "  </defs>\n";
    // Sets of discs in order of size: a point lies in exactly the set painted last over it.
    for (unsigned nCount = 1; nCount <= kDiscs.size(); ++nCount) {
        for (unsigned nMask = 1; nMask < (1u << kDiscs.size()); ++nMask) {
            if (static_cast<unsigned>(std::popcount(nMask)) != nCount) continue;
            // The first disc of the set is drawn; the others clip it, one group each.
            std::size_t nFirst = 0;
            while ((nMask & (1u << nFirst)) == 0)
                ++nFirst;
            std::string sOpen, sClose;
            for (std::size_t k = nFirst + 1; k < kDiscs.size(); ++k) {
                if ((nMask & (1u << k)) == 0) continue;
                sOpen += "<g clip-path=\"url(#disc" + std::to_string(k) + ")\">";
                sClose += "</g>";
            }
            sSvg += "  " + sOpen + circle(kDiscs[nFirst]) + " fill=\"" + MixedColour(nMask) +
                    "\"/>" + sClose + "\n";
        }
    }
    sSvg += "</svg>\n";
    return sSvg;
}

PixelSurface DrawInkDiscsIcon(int nSize) {
    PixelSurface icon(nSize, nSize);
    if (icon.IsEmpty()) return icon;
    const double dStep = 1.0 / (static_cast<double>(nSize) * kSubSamples);
    for (int y = 0; y < icon.height; ++y) {
        std::uint32_t* pRow = icon.Row(y);
        for (int x = 0; x < icon.width; ++x) {
            std::array<double, 3> light = {0.0, 0.0, 0.0};
            int nCovered = 0;
            for (int sy = 0; sy < kSubSamples; ++sy) {
                for (int sx = 0; sx < kSubSamples; ++sx) {
                    const double u = (x * kSubSamples + sx + 0.5) * dStep;
                    const double v = (y * kSubSamples + sy + 0.5) * dStep;
                    std::array<double, 3> sample = {1.0, 1.0, 1.0};
                    bool bInked = false;
                    for (const InkDisc& disc : kDiscs) {
                        const double du = u - disc.dCenterX;
                        const double dv = v - disc.dCenterY;
                        if (du * du + dv * dv > disc.dRadius * disc.dRadius) continue;
                        bInked = true;
                        for (int c = 0; c < 3; ++c)
                            sample[c] *= 1.0 - disc.absorbs[c];
                    }
                    if (!bInked) continue;
                    ++nCovered;
                    for (int c = 0; c < 3; ++c)
                        light[c] += sample[c];
                }
            }
            // Colour is the mean over the inked samples; coverage becomes the alpha.
            const double dCovered = nCovered > 0 ? nCovered : 1.0;
            const auto channel = [&](int c) {
                return static_cast<std::uint32_t>(255.0 * light[c] / dCovered + 0.5);
            };
            const auto nAlpha =
                static_cast<std::uint32_t>(255.0 * nCovered / (kSubSamples * kSubSamples) + 0.5);
            pRow[x] = nCovered == 0
                          ? 0x00FFFFFFu
                          : (nAlpha << 24) | (channel(0) << 16) | (channel(1) << 8) | channel(2);
        }
    }
    return icon;
}
