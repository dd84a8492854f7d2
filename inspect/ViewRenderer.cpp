#include "inspect/ViewRenderer.h"

#include "inspect/SlidingWindowSums.h"
#include "inspect/WindowTotals.h"
#include "platform/base/ParallelRows.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

namespace {

// Work estimate per pixel, so that the row splitter uses both cores for a full view.
constexpr std::size_t kBytesPerPixelOfWork = 64;

// Blocks of rows a frame at one dot per pixel and above is split into between the cores: few,
// as each block sums its first row's sampling window afresh.
constexpr std::size_t kBlocksPerFrame = 4;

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

// column[n] = w x row[n], or column[n] += w x row[n]: 8-bit values by 15-bit weights.
void AddWeightedRow(const std::uint8_t* pRow, std::uint16_t nWeight, std::size_t n, bool bFirst,
                    std::uint32_t* pColumn) {
    const std::uint32_t w = nWeight;
    if (bFirst)
        for (std::size_t i = 0; i < n; ++i)
            pColumn[i] = static_cast<std::uint32_t>(static_cast<std::uint16_t>(pRow[i]) * w);
    else
        for (std::size_t i = 0; i < n; ++i)
            pColumn[i] += static_cast<std::uint32_t>(static_cast<std::uint16_t>(pRow[i]) * w);
}

// One row of pixels from the column sums of a row of texels (C values per texel, B, G, R first):
// each pixel the sum of its T taps, weights in 1 / kOne, the rest of kOne x kOne background.
template <std::size_t C, int T>
void FilterRowOf(int nTaps, const std::uint32_t* pColumn, const std::uint32_t* pStart,
                 const std::uint16_t* pWeights, const std::uint32_t* pInsideX,
                 std::uint64_t nInsideY, const std::uint64_t* pBg, int nW, std::uint32_t* pOut) {
    constexpr std::uint64_t kOneSquared = std::uint64_t{FixedTaps::kOne} * FixedTaps::kOne;
    constexpr unsigned kShift = 2 * FixedTaps::kOneBits;
    const int nPer = T > 0 ? T : nTaps;
    for (int px = 0; px < nW; ++px) {
        const std::uint64_t nBgShare = kOneSquared - nInsideY * pInsideX[px];
        std::uint64_t b = pBg[0] * nBgShare + kOneSquared / 2;
        std::uint64_t g = pBg[1] * nBgShare + kOneSquared / 2;
        std::uint64_t r = pBg[2] * nBgShare + kOneSquared / 2;
        const std::uint16_t* pW = pWeights + static_cast<std::size_t>(px) * nPer;
        const std::uint32_t* pC = pColumn + static_cast<std::size_t>(pStart[px]) * C;
        for (int t = 0; t < nPer; ++t) {
            const std::uint64_t w = pW[t];
            b += w * pC[t * C];
            g += w * pC[t * C + 1];
            r += w * pC[t * C + 2];
        }
        pOut[px] =
            DotShader::Pack(static_cast<unsigned>(r >> kShift), static_cast<unsigned>(g >> kShift),
                            static_cast<unsigned>(b >> kShift));
    }
}

template <std::size_t C>
void FilterRowC(int nTaps, const std::uint32_t* pColumn, const std::uint32_t* pStart,
                const std::uint16_t* pWeights, const std::uint32_t* pInsideX,
                std::uint64_t nInsideY, const std::uint64_t* pBg, int nW, std::uint32_t* pOut) {
    // Loops of a known length for the usual counts of taps.
    switch (nTaps) {
    case 1:
        return FilterRowOf<C, 1>(1, pColumn, pStart, pWeights, pInsideX, nInsideY, pBg, nW, pOut);
    case 2:
        return FilterRowOf<C, 2>(2, pColumn, pStart, pWeights, pInsideX, nInsideY, pBg, nW, pOut);
    case 3:
        return FilterRowOf<C, 3>(3, pColumn, pStart, pWeights, pInsideX, nInsideY, pBg, nW, pOut);
    case 4:
        return FilterRowOf<C, 4>(4, pColumn, pStart, pWeights, pInsideX, nInsideY, pBg, nW, pOut);
    case 5:
        return FilterRowOf<C, 5>(5, pColumn, pStart, pWeights, pInsideX, nInsideY, pBg, nW, pOut);
    default:
        return FilterRowOf<C, 0>(nTaps, pColumn, pStart, pWeights, pInsideX, nInsideY, pBg, nW,
                                 pOut);
    }
}

void FilterRow(std::size_t nChannels, int nTaps, const std::uint32_t* pColumn,
               const std::uint32_t* pStart, const std::uint16_t* pWeights,
               const std::uint32_t* pInsideX, std::uint64_t nInsideY, const std::uint64_t* pBg,
               int nW, std::uint32_t* pOut) {
    if (nChannels == 3)
        FilterRowC<3>(nTaps, pColumn, pStart, pWeights, pInsideX, nInsideY, pBg, nW, pOut);
    else
        FilterRowC<4>(nTaps, pColumn, pStart, pWeights, pInsideX, nInsideY, pBg, nW, pOut);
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
    std::vector<int>& cols = m_centreCols;
    std::vector<int>& rows = m_centreRows;
    cols.resize(static_cast<std::size_t>(nW));
    rows.resize(static_cast<std::size_t>(nH));
    m_gridRows.assign(static_cast<std::size_t>(nH), 0);
    m_gridCols.clear();
    const bool bGridX = view.dPixelsPerDotX >= 8;
    const bool bGridY = view.dPixelsPerDotY >= 8;
    int x0 = INT_MAX, x1 = -1, y0 = INT_MAX, y1 = -1;
    for (int p = 0; p < nW; ++p) {
        const int d = DotAtPixelCentre(view.dOriginX, view.dPixelsPerDotX, p, m_job.Width());
        cols[static_cast<std::size_t>(p)] = d;
        if (d >= 0) x0 = std::min(x0, d), x1 = std::max(x1, d);
        if (d >= 0 && bGridX &&
            RawDot(view.dOriginX, view.dPixelsPerDotX, p) !=
                RawDot(view.dOriginX, view.dPixelsPerDotX, p - 1))
            m_gridCols.push_back(p);
    }
    for (int p = 0; p < nH; ++p) {
        const int d = DotAtPixelCentre(view.dOriginY, view.dPixelsPerDotY, p, m_job.Height());
        rows[static_cast<std::size_t>(p)] = d;
        if (d >= 0) y0 = std::min(y0, d), y1 = std::max(y1, d);
        m_gridRows[static_cast<std::size_t>(p)] =
            bGridY && RawDot(view.dOriginY, view.dPixelsPerDotY, p) !=
                          RawDot(view.dOriginY, view.dPixelsPerDotY, p - 1);
    }
    const std::uint32_t nBackground = Packed(m_background);
    const bool bAny = x1 >= 0 && y1 >= 0;
    const int nDots = bAny ? x1 - x0 + 1 : 0;
    // Each pixel column's dot in a row of shaded dots, the background kept after the last.
    for (int& x : cols)
        x = x < 0 ? nDots : x - x0;
    const bool bOverlay = bAny && overlay.Active();

    // A few blocks of rows, each sliding its windows down from its first row.
    const std::size_t nBlockRows =
        (static_cast<std::size_t>(nH) + kBlocksPerFrame - 1) / kBlocksPerFrame;
    const std::size_t nBlocks = (static_cast<std::size_t>(nH) + nBlockRows - 1) / nBlockRows;
    ForRowsInParallel(
        nBlocks, nBlockRows * static_cast<std::size_t>(nW) * kBytesPerPixelOfWork,
        [&](std::size_t nFirstBlock, std::size_t nEndBlock) {
            const std::size_t nBegin = nFirstBlock * nBlockRows;
            const std::size_t nEnd = std::min(static_cast<std::size_t>(nH), nEndBlock * nBlockRows);
            std::vector<std::uint32_t> dots(static_cast<std::size_t>(nDots) + 1);
            dots[static_cast<std::size_t>(nDots)] = nBackground;
            std::vector<std::uint32_t> sums, counts;
            std::optional<SlidingWindowSums> windows;
            if (bOverlay) {
                sums.resize(static_cast<std::size_t>(nDots));
                counts.resize(static_cast<std::size_t>(nDots));
                windows.emplace(m_job, shader.Plates(), x0, x1 + 1, nWindow);
            }
            std::vector<std::uint32_t> pixels(static_cast<std::size_t>(nW));
            std::vector<std::uint32_t> gridded(static_cast<std::size_t>(nW));
            const int* pCols = cols.data();
            int nCachedRow = INT_MIN;
            for (std::size_t py = nBegin; py < nEnd; ++py) {
                const int y = rows[py];
                if (y != nCachedRow) {
                    nCachedRow = y;
                    if (y < 0 || !bAny) {
                        std::fill(pixels.begin(), pixels.end(), nBackground);
                    } else {
                        shader.ShadeRow(m_job, y, x0, nDots, dots.data());
                        if (bOverlay) {
                            windows->Row(y, sums.data(), counts.data());
                            for (std::size_t i = 0; i < static_cast<std::size_t>(nDots); ++i)
                                if (overlay.IsOver(sums[i], counts[i]))
                                    dots[i] =
                                        overlay.Blend(dots[i], overlay.Alpha(sums[i], counts[i]));
                        }
                        const std::uint32_t* pDots = dots.data();
                        std::uint32_t* pPixels = pixels.data();
                        for (int px = 0; px < nW; ++px)
                            pPixels[px] = pDots[pCols[px]];
                        for (int px : m_gridCols)
                            pPixels[px] = Grid(pPixels[px]);
                    }
                }
                const std::uint32_t* pOut = pixels.data();
                if (y >= 0 && m_gridRows[py]) {
                    for (int px = 0; px < nW; ++px)
                        gridded[static_cast<std::size_t>(px)] =
                            pCols[px] == nDots ? pixels[static_cast<std::size_t>(px)]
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
    const double dDotsPerPixel = 1.0 / std::max(view.dPixelsPerDotX, view.dPixelsPerDotY);
    // The level drawn has texels of side s with s * s <= 2 x the dots per pixel: a pixel's edge
    // cuts texels whose mean stands in for the part inside, and on a slope of g levels per dot
    // that misses by at most g * s * s / (8 x dots per pixel), a quarter of g, while the texels
    // a pixel covers stay few.
    int k = dDotsPerPixel >= 2 ? static_cast<int>(std::floor(std::log2(2 * dDotsPerPixel) / 2)) : 0;
    // The level whose texels are no larger than a pixel: the total-ink overlay's.
    const int kPixel =
        dDotsPerPixel >= 2 ? static_cast<int>(std::floor(std::log2(dDotsPerPixel))) : 0;

    enum class Source { Dots, Light, Inks } source = Source::Dots;
    const bool bKeyMatches = m_light && m_light->Key() == shader.Key();
    const bool bLightPlanned =
        OverviewPlan::For(m_job.Width(), m_job.Height(), m_job.LayerCount()).nLightFirstLevel > 0;
    if (k > 0 && nPlates > 1 && bKeyMatches && m_light->FirstLevel() <= kPixel) {
        // Coarser than wished when the finest light level is coarser (jobs of two or three
        // layers), rather than shading every dot.
        source = Source::Light;
        k = std::clamp(k, m_light->FirstLevel(), m_light->LastLevel());
    } else if (k > 0 && m_ink && (nPlates <= 1 || (bLightPlanned && !bKeyMatches))) {
        // One plate's light is linear in its ink, so its ink levels are exact; with more plates
        // they stand in until the light levels for these plates are built.
        source = Source::Inks;
        k = std::min(k, m_ink->LevelCount());
        m_bApproximate = nPlates > 1;
    } else {
        k = 0;
    }

    m_tx.Build(view.dOriginX, view.dPixelsPerDotX, nW, m_job.Width(), k);
    m_ty.Build(view.dOriginY, view.dPixelsPerDotY, nH, m_job.Height(), k);
    const int i0 = m_tx.nLowest;
    const int nTexels = m_tx.nHighest - m_tx.nLowest + 1;
    // Light levels hold B, G, R; shaded rows 0xffRRGGBB words, which are B, G, R, 255 in memory
    // on the little-endian machines this runs on.
    const std::size_t nChannels = source == Source::Light ? 3 : 4;
    static_assert(std::endian::native == std::endian::little);

    // Overlay at the pixel centres: from the ink levels when reduced, otherwise from the window
    // totals of the dots under the centres.
    std::vector<int>& cx = m_centreCols;
    std::vector<int>& cy = m_centreRows;
    cx.resize(static_cast<std::size_t>(nW));
    cy.resize(static_cast<std::size_t>(nH));
    int x0 = INT_MAX, x1 = -1, y0 = INT_MAX, y1 = -1;
    for (int p = 0; p < nW; ++p) {
        const int d = DotAtPixelCentre(view.dOriginX, view.dPixelsPerDotX, p, m_job.Width());
        cx[static_cast<std::size_t>(p)] = d;
        if (d >= 0) x0 = std::min(x0, d), x1 = std::max(x1, d);
    }
    for (int p = 0; p < nH; ++p) {
        const int d = DotAtPixelCentre(view.dOriginY, view.dPixelsPerDotY, p, m_job.Height());
        cy[static_cast<std::size_t>(p)] = d;
        if (d >= 0) y0 = std::min(y0, d), y1 = std::max(y1, d);
    }
    const int kOverlay = m_ink ? std::min(kPixel, m_ink->LevelCount()) : 0;
    const bool bInkOverlay = overlay.Active() && kOverlay > 0;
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
    if (bInkOverlay) {
        // The mark of every total a texel can hold, and each pixel's texel column.
        m_overlayAlpha.resize(nPlates * 255 + 1);
        for (std::size_t n = 0; n < m_overlayAlpha.size(); ++n)
            m_overlayAlpha[n] = static_cast<std::uint16_t>(overlay.Alpha(n, 1));
        for (int& x : cx)
            if (x >= 0) x >>= kOverlay;
    }

    const std::uint64_t bg[3] = {m_background.b, m_background.g, m_background.r};
    const int nTaps = m_tx.MaxCount();
    m_tx.Padded(nTaps, m_startX, m_weightX);
    ForRowsInParallel(
        static_cast<std::size_t>(nH), static_cast<std::size_t>(nW) * kBytesPerPixelOfWork,
        [&](std::size_t nBegin, std::size_t nEnd) {
            // Shaded texel rows, kept while the next pixel rows still need them.
            constexpr int kSlots = 4;
            std::vector<std::uint32_t> shaded[kSlots];
            int nKey[kSlots] = {INT_MIN, INT_MIN, INT_MIN, INT_MIN};
            int nNextSlot = 0;
            std::vector<std::uint8_t> values(nPlates);
            std::vector<const std::uint8_t*> inkRows(nPlates);
            const auto texelRow = [&](int j) -> const std::uint8_t* {
                if (source == Source::Light)
                    return m_light->Level(k).ptr<std::uint8_t>(j) +
                           3 * static_cast<std::size_t>(i0);
                for (int s = 0; s < kSlots; ++s)
                    if (nKey[s] == j)
                        return reinterpret_cast<const std::uint8_t*>(shaded[s].data());
                const int s = nNextSlot;
                nNextSlot = (nNextSlot + 1) % kSlots;
                nKey[s] = j;
                std::vector<std::uint32_t>& row = shaded[s];
                row.resize(static_cast<std::size_t>(nTexels));
                if (source == Source::Dots) {
                    shader.ShadeRow(m_job, j, i0, nTexels, row.data());
                } else {
                    for (std::size_t n = 0; n < nPlates; ++n)
                        inkRows[n] = m_ink->Level(shader.Plates()[n], k).ptr<std::uint8_t>(j) + i0;
                    for (int i = 0; i < nTexels; ++i) {
                        for (std::size_t n = 0; n < nPlates; ++n)
                            values[n] = inkRows[n][i];
                        row[static_cast<std::size_t>(i)] = shader.ShadeAverage(values.data());
                    }
                }
                return reinterpret_cast<const std::uint8_t*>(row.data());
            };

            const std::size_t nRowValues =
                static_cast<std::size_t>(std::max(nTexels, 0)) * nChannels;
            // Zeros after the texels, for the weightless taps that pad every pixel's.
            std::vector<std::uint32_t> column(nRowValues +
                                              static_cast<std::size_t>(nTaps) * nChannels);
            std::vector<std::uint32_t> pixels(static_cast<std::size_t>(nW));
            std::vector<const std::uint8_t*> overlayRows(nPlates);
            for (std::size_t py = nBegin; py < nEnd; ++py) {
                const int nRowTaps = m_ty.count[py];
                const std::uint16_t* pWy = m_ty.weight.data() + m_ty.offset[py];
                // Down the texel rows first: one weight per row, a vectorisable pass.
                for (int t = 0; t < nRowTaps; ++t)
                    AddWeightedRow(texelRow(m_ty.first[py] + t), pWy[t], nRowValues, t == 0,
                                   column.data());
                if (nRowTaps > 0)
                    FilterRow(nChannels, nTaps, column.data(), m_startX.data(), m_weightX.data(),
                              m_tx.inside.data(), m_ty.inside[py], bg, nW, pixels.data());
                else
                    std::fill(pixels.begin(), pixels.end(), Packed(m_background));
                const int y = cy[py];
                if (y >= 0 && bInkOverlay) {
                    for (std::size_t n = 0; n < nPlates; ++n)
                        overlayRows[n] = m_ink->Level(shader.Plates()[n], kOverlay)
                                             .ptr<std::uint8_t>(y >> kOverlay);
                    const std::uint8_t* const* pRows = overlayRows.data();
                    const bool bFour = nPlates == 4;
                    for (int px = 0; px < nW; ++px) {
                        const int x = cx[static_cast<std::size_t>(px)];
                        if (x < 0) continue;
                        unsigned nSum = 0;
                        if (bFour)
                            nSum = pRows[0][x] + pRows[1][x] + pRows[2][x] + pRows[3][x];
                        else
                            for (std::size_t n = 0; n < nPlates; ++n)
                                nSum += pRows[n][x];
                        if (const unsigned nAlpha = m_overlayAlpha[nSum]) {
                            std::uint32_t& p = pixels[static_cast<std::size_t>(px)];
                            p = overlay.Blend(p, nAlpha);
                        }
                    }
                } else if (y >= 0 && bDotOverlay) {
                    for (int px = 0; px < nW; ++px) {
                        const int x = cx[static_cast<std::size_t>(px)];
                        if (x < 0) continue;
                        std::uint32_t nSum = 0, nDots = 1;
                        totals.At(x, y, nSum, nDots);
                        std::uint32_t& p = pixels[static_cast<std::size_t>(px)];
                        p = overlay.Blend(p, overlay.Alpha(nSum, nDots));
                    }
                }
                WriteRow(target, static_cast<int>(py), pixels.data());
            }
        });
}
