#include "inspect/ViewRenderer.h"

#include "inspect/WindowTotals.h"
#include "prn/ParallelRows.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Work estimate per pixel, so that the row splitter uses both cores for a full view.
constexpr std::size_t kBytesPerPixelOfWork = 64;

// Dots (overview texels) rendered before a region is too large to total in one table.
constexpr std::int64_t kMaxTotalsRegion = std::int64_t{8} << 20;

std::uint32_t Packed(Rgb8 c) {
    return DotShader::Pack(c.r, c.g, c.b);
}

// Halfway toward mid grey: visible on white and on black.
std::uint32_t Grid(std::uint32_t p) {
    return 0xff000000u | ((((p & 0x00fefefeu) >> 1) + 0x00404040u) & 0x00ffffffu);
}

// The unclipped dot index under the centre of pixel p.
std::int64_t RawDot(double dOrigin, double dScale, int p) {
    return static_cast<std::int64_t>(std::floor(dOrigin + (p + 0.5) / dScale));
}

void WriteRow(const RenderTarget& target, int y, const std::uint32_t* pPixels) {
    std::uint8_t* pRow = target.pData + static_cast<std::ptrdiff_t>(y) * target.nStride;
    if (target.format == PixelFormat::Rgb32) {
        std::memcpy(pRow, pPixels, static_cast<std::size_t>(target.nWidth) * 4);
        return;
    }
    for (int x = 0; x < target.nWidth; ++x) {
        const std::uint32_t p = pPixels[x];
        pRow[3 * x] = static_cast<std::uint8_t>(p >> 16);
        pRow[3 * x + 1] = static_cast<std::uint8_t>(p >> 8);
        pRow[3 * x + 2] = static_cast<std::uint8_t>(p);
    }
}

bool TargetUsable(const RenderTarget& t) {
    if (!t.pData || t.nWidth <= 0 || t.nHeight <= 0) return false;
    const std::ptrdiff_t nRowBytes =
        static_cast<std::ptrdiff_t>(t.nWidth) * (t.format == PixelFormat::Rgb32 ? 4 : 3);
    return t.nStride >= nRowBytes;
}

} // namespace

ViewRenderer::ViewRenderer(InspectedJob job) : m_job(std::move(job)) {}

bool ViewRenderer::Render(const ViewGeometry& view, const PlateSet& plates,
                          const OverlaySettings& settings, const RenderTarget& target) {
    if (!m_job.Problem().empty() || !view.IsValid() || !TargetUsable(target) ||
        plates.Count() != m_job.LayerCount())
        return false;
    const DotShader shader(plates, m_job.nColorBit);
    const TotalInkOverlay overlay(settings, static_cast<int>(shader.Plates().size()),
                                  m_job.FullValue());
    const int nWindow = ValidWindow(settings.nWindow);
    m_bApproximate = false;
    if (view.dPixelsPerDotX >= 1 && view.dPixelsPerDotY >= 1)
        DrawDots(view, shader, overlay, nWindow, target);
    else
        DrawReduced(view, shader, overlay, nWindow, target);
    return true;
}

void ViewRenderer::DrawDots(const ViewGeometry& view, const DotShader& shader,
                            const TotalInkOverlay& overlay, int nWindow,
                            const RenderTarget& target) {
    const int nW = target.nWidth;
    const int nH = target.nHeight;
    std::vector<int> cols(static_cast<std::size_t>(nW));
    std::vector<int> rows(static_cast<std::size_t>(nH));
    std::vector<char> gridCol(static_cast<std::size_t>(nW), 0);
    std::vector<char> gridRow(static_cast<std::size_t>(nH), 0);
    const bool bGridX = view.dPixelsPerDotX >= 8;
    const bool bGridY = view.dPixelsPerDotY >= 8;
    int x0 = INT_MAX, x1 = -1, y0 = INT_MAX, y1 = -1;
    for (int p = 0; p < nW; ++p) {
        const int d = DotAtPixelCentre(view.dOriginX, view.dPixelsPerDotX, p, m_job.Width());
        cols[static_cast<std::size_t>(p)] = d;
        if (d >= 0) x0 = std::min(x0, d), x1 = std::max(x1, d);
        gridCol[static_cast<std::size_t>(p)] =
            bGridX && RawDot(view.dOriginX, view.dPixelsPerDotX, p) !=
                          RawDot(view.dOriginX, view.dPixelsPerDotX, p - 1);
    }
    for (int p = 0; p < nH; ++p) {
        const int d = DotAtPixelCentre(view.dOriginY, view.dPixelsPerDotY, p, m_job.Height());
        rows[static_cast<std::size_t>(p)] = d;
        if (d >= 0) y0 = std::min(y0, d), y1 = std::max(y1, d);
        gridRow[static_cast<std::size_t>(p)] =
            bGridY && RawDot(view.dOriginY, view.dPixelsPerDotY, p) !=
                          RawDot(view.dOriginY, view.dPixelsPerDotY, p - 1);
    }
    const std::uint32_t nBackground = Packed(m_background);
    const bool bAny = x1 >= 0 && y1 >= 0;
    WindowTotals totals;
    const bool bOverlay = bAny && overlay.Active();
    if (bOverlay) totals.Build(m_job, shader.Plates(), x0, y0, x1 + 1, y1 + 1, nWindow);

    ForRowsInParallel(
        static_cast<std::size_t>(nH), static_cast<std::size_t>(nW) * kBytesPerPixelOfWork,
        [&](std::size_t nBegin, std::size_t nEnd) {
            std::vector<std::uint32_t> dots(bAny ? static_cast<std::size_t>(x1 - x0 + 1) : 0);
            std::vector<std::uint32_t> pixels(static_cast<std::size_t>(nW));
            std::vector<std::uint32_t> gridded(static_cast<std::size_t>(nW));
            int nCachedRow = INT_MIN;
            for (std::size_t py = nBegin; py < nEnd; ++py) {
                const int y = rows[py];
                if (y != nCachedRow) {
                    nCachedRow = y;
                    if (y < 0 || !bAny) {
                        std::fill(pixels.begin(), pixels.end(), nBackground);
                    } else {
                        shader.ShadeRow(m_job, y, x0, x1 - x0 + 1, dots.data());
                        if (bOverlay)
                            for (int x = x0; x <= x1; ++x) {
                                std::uint32_t nSum = 0, nDots = 0;
                                totals.At(x, y, nSum, nDots);
                                std::uint32_t& dot = dots[static_cast<std::size_t>(x - x0)];
                                dot = overlay.Blend(dot, overlay.Alpha(nSum, nDots));
                            }
                        for (int px = 0; px < nW; ++px) {
                            const int x = cols[static_cast<std::size_t>(px)];
                            std::uint32_t p =
                                x < 0 ? nBackground : dots[static_cast<std::size_t>(x - x0)];
                            if (x >= 0 && gridCol[static_cast<std::size_t>(px)]) p = Grid(p);
                            pixels[static_cast<std::size_t>(px)] = p;
                        }
                    }
                }
                const std::uint32_t* pOut = pixels.data();
                if (y >= 0 && gridRow[py]) {
                    for (int px = 0; px < nW; ++px)
                        gridded[static_cast<std::size_t>(px)] =
                            cols[static_cast<std::size_t>(px)] < 0
                                ? pixels[static_cast<std::size_t>(px)]
                                : Grid(pixels[static_cast<std::size_t>(px)]);
                    pOut = gridded.data();
                }
                WriteRow(target, static_cast<int>(py), pOut);
            }
        });
}

void ViewRenderer::DrawReduced(const ViewGeometry& view, const DotShader& shader,
                               const TotalInkOverlay& overlay, int nWindow,
                               const RenderTarget& target) {
    const int nW = target.nWidth;
    const int nH = target.nHeight;
    const std::size_t nPlates = shader.Plates().size();
    // The level whose texels are no larger than a pixel on either axis.
    const double dDotsPerPixel = 1.0 / std::max(view.dPixelsPerDotX, view.dPixelsPerDotY);
    int k = dDotsPerPixel >= 2 ? static_cast<int>(std::floor(std::log2(dDotsPerPixel))) : 0;

    enum class Source { Dots, Light, Inks } source = Source::Dots;
    const bool bKeyMatches = m_light && m_light->Key() == shader.Key();
    const bool bLightPlanned =
        OverviewPlan::For(m_job.Width(), m_job.Height(), m_job.LayerCount()).nLightFirstLevel > 0;
    if (k > 0 && nPlates > 1 && bKeyMatches && k >= m_light->FirstLevel()) {
        source = Source::Light;
        k = std::min(k, m_light->LastLevel());
    } else if (k > 0 && m_ink && (nPlates <= 1 || (bLightPlanned && !bKeyMatches))) {
        // One plate's light is linear in its ink, so its ink levels are exact; with more plates
        // they stand in until the light levels for these plates are built.
        source = Source::Inks;
        k = std::min(k, m_ink->LevelCount());
        m_bApproximate = nPlates > 1;
    } else {
        k = 0;
    }

    AreaTaps tx, ty;
    tx.Build(view.dOriginX, view.dPixelsPerDotX, nW, m_job.Width(), k);
    ty.Build(view.dOriginY, view.dPixelsPerDotY, nH, m_job.Height(), k);
    const int i0 = tx.nLowest;
    const int nTexels = tx.nHighest - tx.nLowest + 1;

    // One row of texels [i0, i0 + nTexels) of row j, as 0xffRRGGBB.
    const auto fetch = [&](int j, std::uint32_t* pOut, std::vector<std::uint8_t>& values) {
        if (source == Source::Dots) {
            shader.ShadeRow(m_job, j, i0, nTexels, pOut);
        } else if (source == Source::Light) {
            const std::uint8_t* p = m_light->Level(k).ptr<std::uint8_t>(j) + 3 * i0;
            for (int i = 0; i < nTexels; ++i)
                pOut[i] = DotShader::Pack(p[3 * i + 2], p[3 * i + 1], p[3 * i]);
        } else {
            values.resize(nPlates);
            std::vector<const std::uint8_t*> rows(nPlates);
            for (std::size_t n = 0; n < nPlates; ++n)
                rows[n] = m_ink->Level(shader.Plates()[n], k).ptr<std::uint8_t>(j) + i0;
            for (int i = 0; i < nTexels; ++i) {
                for (std::size_t n = 0; n < nPlates; ++n)
                    values[n] = rows[n][i];
                pOut[i] = shader.ShadeAverage(values.data());
            }
        }
    };

    // Overlay at the pixel centres: from the ink levels when reduced, otherwise from the window
    // totals of the dots under the centres.
    std::vector<int> cx(static_cast<std::size_t>(nW)), cy(static_cast<std::size_t>(nH));
    int x0 = INT_MAX, x1 = -1, y0 = INT_MAX, y1 = -1;
    for (int p = 0; p < nW; ++p) {
        cx[static_cast<std::size_t>(p)] =
            DotAtPixelCentre(view.dOriginX, view.dPixelsPerDotX, p, m_job.Width());
        if (cx[static_cast<std::size_t>(p)] >= 0)
            x0 = std::min(x0, cx[static_cast<std::size_t>(p)]),
            x1 = std::max(x1, cx[static_cast<std::size_t>(p)]);
    }
    for (int p = 0; p < nH; ++p) {
        cy[static_cast<std::size_t>(p)] =
            DotAtPixelCentre(view.dOriginY, view.dPixelsPerDotY, p, m_job.Height());
        if (cy[static_cast<std::size_t>(p)] >= 0)
            y0 = std::min(y0, cy[static_cast<std::size_t>(p)]),
            y1 = std::max(y1, cy[static_cast<std::size_t>(p)]);
    }
    const bool bInkOverlay = overlay.Active() && m_ink && k > 0;
    WindowTotals totals;
    bool bDotOverlay = overlay.Active() && !bInkOverlay && x1 >= 0 && y1 >= 0;
    if (bDotOverlay) {
        if (static_cast<std::int64_t>(x1 - x0 + 1) * (y1 - y0 + 1) > kMaxTotalsRegion) {
            bDotOverlay = false; // only before the overview levels exist: drawn when they do
            m_bApproximate = true;
        } else {
            totals.Build(m_job, shader.Plates(), x0, y0, x1 + 1, y1 + 1, nWindow);
        }
    }

    const float bg[3] = {static_cast<float>(m_background.r), static_cast<float>(m_background.g),
                         static_cast<float>(m_background.b)};
    ForRowsInParallel(
        static_cast<std::size_t>(nH), static_cast<std::size_t>(nW) * kBytesPerPixelOfWork,
        [&](std::size_t nBegin, std::size_t nEnd) {
            constexpr int kSlots = 4;
            std::vector<float> cache[kSlots];
            int nKey[kSlots] = {INT_MIN, INT_MIN, INT_MIN, INT_MIN};
            int nNextSlot = 0;
            std::vector<std::uint32_t> texels(static_cast<std::size_t>(std::max(nTexels, 0)));
            std::vector<std::uint8_t> values;
            std::vector<float> acc(static_cast<std::size_t>(nW) * 3);
            std::vector<std::uint32_t> pixels(static_cast<std::size_t>(nW));
            // The row of texels j filtered horizontally: 3 floats (r, g, b) per pixel.
            const auto filtered = [&](int j) -> const std::vector<float>& {
                for (int s = 0; s < kSlots; ++s)
                    if (nKey[s] == j) return cache[s];
                const int s = nNextSlot;
                nNextSlot = (nNextSlot + 1) % kSlots;
                nKey[s] = j;
                std::vector<float>& row = cache[s];
                row.resize(static_cast<std::size_t>(nW) * 3);
                fetch(j, texels.data(), values);
                for (int px = 0; px < nW; ++px) {
                    const std::size_t p = static_cast<std::size_t>(px);
                    float r = tx.background[p] * bg[0];
                    float g = tx.background[p] * bg[1];
                    float b = tx.background[p] * bg[2];
                    const float* pW = tx.weight.data() + tx.offset[p];
                    const std::uint32_t* pT = texels.data() + (tx.first[p] - i0);
                    for (int t = 0; t < tx.count[p]; ++t) {
                        r += pW[t] * static_cast<float>((pT[t] >> 16) & 0xff);
                        g += pW[t] * static_cast<float>((pT[t] >> 8) & 0xff);
                        b += pW[t] * static_cast<float>(pT[t] & 0xff);
                    }
                    row[3 * p] = r;
                    row[3 * p + 1] = g;
                    row[3 * p + 2] = b;
                }
                return row;
            };
            for (std::size_t py = nBegin; py < nEnd; ++py) {
                const float fBg = ty.background[py];
                for (int px = 0; px < nW; ++px) {
                    acc[3 * px] = fBg * bg[0];
                    acc[3 * px + 1] = fBg * bg[1];
                    acc[3 * px + 2] = fBg * bg[2];
                }
                const float* pW = ty.weight.data() + ty.offset[py];
                for (int t = 0; t < ty.count[py]; ++t) {
                    const std::vector<float>& row = filtered(ty.first[py] + t);
                    const float w = pW[t];
                    for (std::size_t n = 0; n < acc.size(); ++n)
                        acc[n] += w * row[n];
                }
                for (int px = 0; px < nW; ++px) {
                    const auto level = [&](int c) {
                        return std::min(255u, static_cast<unsigned>(acc[3 * px + c] + 0.5f));
                    };
                    pixels[static_cast<std::size_t>(px)] =
                        DotShader::Pack(level(0), level(1), level(2));
                }
                const int y = cy[py];
                if (y >= 0 && (bInkOverlay || bDotOverlay)) {
                    for (int px = 0; px < nW; ++px) {
                        const int x = cx[static_cast<std::size_t>(px)];
                        if (x < 0) continue;
                        std::uint32_t nSum = 0, nDots = 1;
                        if (bInkOverlay) {
                            for (int plate : shader.Plates())
                                nSum += m_ink->Level(plate, k).at<std::uint8_t>(y >> k, x >> k);
                        } else {
                            totals.At(x, y, nSum, nDots);
                        }
                        std::uint32_t& p = pixels[static_cast<std::size_t>(px)];
                        p = overlay.Blend(p, overlay.Alpha(nSum, nDots));
                    }
                }
                WriteRow(target, static_cast<int>(py), pixels.data());
            }
        });
}
