#include "inspect/ViewRenderer.h"

#include "inspect/PairedFilter.h"
#include "inspect/SlidingWindowSums.h"
#include "inspect/WindowKernels.h"
#include "inspect/WindowTotals.h"
#include "platform/base/ParallelRows.h"

#include <algorithm>
#include <array>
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

// The squared side of the texels drawn, at most, per dot a pixel covers.
constexpr double kLevelReach = 2.5;

// The most dots of a job read from its file that a quick frame reads, per pixel drawn, and
// that any frame reads: beyond them a frame is drawn from coarser levels or sampled.
constexpr double kQuickDotsPerPixel = 4;
constexpr double kDrawnDots = 128.0 * 1024 * 1024;

// How far a view's move may miss whole pixels and still count as a move by whole pixels.
constexpr double kWholePixelSlack = 1e-6;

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

int BytesPerPixel(PixelFormat format) {
    return format == PixelFormat::Rgb32 ? 4 : 3;
}

// Writes n pixels to row y of the target from column x0 on.
void WriteRow(const RenderTarget& target, int y, int x0, int n, const std::uint32_t* pPixels) {
    std::uint8_t* pRow = target.pData + static_cast<std::ptrdiff_t>(y) * target.nStride +
                         static_cast<std::ptrdiff_t>(x0) * BytesPerPixel(target.format);
    if (target.format == PixelFormat::Rgb32) {
        std::memcpy(pRow, pPixels, static_cast<std::size_t>(n) * 4);
        return;
    }
    for (int x = 0; x < n; ++x) {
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

// Moves the picture in the target so that new pixel (x, y) shows old pixel (x + nDx, y + nDy);
// the strips this leaves are drawn afresh by the caller.
void ShiftTarget(const RenderTarget& target, int nDx, int nDy) {
    const std::size_t nBpp = static_cast<std::size_t>(BytesPerPixel(target.format));
    const int nRows = target.nHeight - std::abs(nDy);
    const std::size_t nBytes = static_cast<std::size_t>(target.nWidth - std::abs(nDx)) * nBpp;
    const std::size_t nDst = static_cast<std::size_t>(std::max(0, -nDx)) * nBpp;
    const std::size_t nSrc = static_cast<std::size_t>(std::max(0, nDx)) * nBpp;
    const auto move = [&](int y) {
        std::uint8_t* pDst = target.pData + static_cast<std::ptrdiff_t>(y) * target.nStride;
        const std::uint8_t* pSrc =
            target.pData + static_cast<std::ptrdiff_t>(y + nDy) * target.nStride;
        std::memmove(pDst + nDst, pSrc + nSrc, nBytes);
    };
    // Rows move toward the side they leave, so each is read before it is overwritten.
    if (nDy >= 0)
        for (int y = 0; y < nRows; ++y)
            move(y);
    else
        for (int y = target.nHeight - 1; y >= target.nHeight - nRows; --y)
            move(y);
}

// The whole-pixel move from one origin to another along an axis, when it is one.
std::optional<int> WholePixels(double dFrom, double dTo, double dScale) {
    const double d = (dTo - dFrom) * dScale;
    if (!std::isfinite(d) || std::abs(d) > INT_MAX / 2) return std::nullopt;
    const double dRounded = std::round(d);
    if (std::abs(d - dRounded) > kWholePixelSlack) return std::nullopt;
    return static_cast<int>(dRounded);
}

// Blends the dots pDots[0, n) whose window sums are over the limit toward the overlay colour.
// Windows of one size follow each other along a row, so the limit's sum is worked out once a run.
void MarkOverLimit(const TotalInkOverlay& overlay, const std::uint32_t* pSums,
                   const std::uint32_t* pCounts, int n, std::uint32_t* pDots) {
    // Mostly no window of a row is over: the largest sum within the limit of the smallest window
    // (the limit's sum grows with the window) settles that in one vectorised pass.
    std::uint32_t nLargest = 0, nFewest = 0;
    MaxAndMin(pSums, pCounts, n, nLargest, nFewest);
    if (nLargest <= overlay.MostNotOver(nFewest)) return;
    std::uint32_t nCount = 0;
    std::uint64_t nMost = overlay.MostNotOver(0);
    for (int i = 0; i < n; ++i) {
        if (pCounts[i] != nCount) nCount = pCounts[i], nMost = overlay.MostNotOver(nCount);
        if (pSums[i] > nMost) pDots[i] = overlay.Blend(pDots[i], overlay.Alpha(pSums[i], nCount));
    }
}

// A worker's shaded texel rows, kept in a ring of slots while the next pixel rows still need
// them: a row is shaded once however many pixel rows read it.
class TexelRowCache {
public:
    // nSlots rows of nTexels words, in the worker's own vectors (kept from frame to frame).
    TexelRowCache(std::vector<std::vector<std::uint32_t>>& rows, std::vector<int>& rowOf,
                  std::size_t nSlots, int nTexels)
        : m_rows(rows), m_rowOf(rowOf), m_nSlots(nSlots) {
        m_rows.resize(std::max(m_rows.size(), nSlots));
        m_rowOf.assign(m_rows.size(), INT_MIN);
        for (std::vector<std::uint32_t>& row : m_rows)
            row.resize(static_cast<std::size_t>(std::max(nTexels, 0)));
    }
    // Texel row j, shaded by fnShade(pRow) unless a slot still holds it.
    template <typename Shade> const std::uint8_t* Row(int j, const Shade& fnShade) {
        for (std::size_t n = 0; n < m_nSlots; ++n)
            if (m_rowOf[n] == j) return reinterpret_cast<const std::uint8_t*>(m_rows[n].data());
        const std::size_t n = m_nNext;
        m_nNext = (m_nNext + 1) % m_nSlots;
        m_rowOf[n] = j;
        fnShade(m_rows[n].data());
        return reinterpret_cast<const std::uint8_t*>(m_rows[n].data());
    }

private:
    std::vector<std::vector<std::uint32_t>>& m_rows;
    std::vector<int>& m_rowOf;
    std::size_t m_nSlots;
    std::size_t m_nNext = 0;
};

// Marks the pixels of one row whose texel's total ink, the sum of the plates' rows pRows at the
// overlay's level (pCx: each pixel's texel column, negative outside the job), is over the limit.
void MarkInkRow(const TotalInkOverlay& overlay, const std::uint8_t* const* pRows,
                std::size_t nPlates, const std::uint16_t* pAlpha, const int* pCx, int nRectW,
                std::uint32_t* pPixels) {
    const auto mark = [&](int px, unsigned nSum) {
        if (const unsigned nAlpha = pAlpha[nSum]) pPixels[px] = overlay.Blend(pPixels[px], nAlpha);
    };
    if (nPlates == 4) {
        // Locals, so that the loop need not reload them after each store.
        const std::uint8_t *p0 = pRows[0], *p1 = pRows[1], *p2 = pRows[2], *p3 = pRows[3];
        for (int px = 0; px < nRectW; ++px)
            if (const int x = pCx[px]; x >= 0) mark(px, unsigned{p0[x]} + p1[x] + p2[x] + p3[x]);
        return;
    }
    for (int px = 0; px < nRectW; ++px) {
        const int x = pCx[px];
        if (x < 0) continue;
        unsigned nSum = 0;
        for (std::size_t n = 0; n < nPlates; ++n)
            nSum += pRows[n][x];
        mark(px, nSum);
    }
}

// Marks the pixels of one row whose dot's window total is over the limit: pSums and pCounts hold
// the windows of the dots from x0 on, pCx each pixel's dot (negative outside the job).
void MarkDotRow(const TotalInkOverlay& overlay, const std::uint32_t* pSums,
                const std::uint32_t* pCounts, int x0, const int* pCx, int nRectW,
                std::uint32_t* pPixels) {
    std::uint32_t nCount = 0;
    std::uint64_t nMost = overlay.MostNotOver(0);
    for (int px = 0; px < nRectW; ++px) {
        if (pCx[px] < 0) continue;
        const std::size_t i = static_cast<std::size_t>(pCx[px] - x0);
        if (pCounts[i] != nCount) nCount = pCounts[i], nMost = overlay.MostNotOver(nCount);
        if (pSums[i] > nMost)
            pPixels[px] = overlay.Blend(pPixels[px], overlay.Alpha(pSums[i], pCounts[i]));
    }
}

} // namespace

bool ViewRenderer::FrameKey::operator==(const FrameKey& o) const {
    return dScaleX == o.dScaleX && dScaleY == o.dScaleY && sShading == o.sShading &&
           plates == o.plates && overlay.bEnabled == o.overlay.bEnabled &&
           overlay.nLimitPercent == o.overlay.nLimitPercent &&
           overlay.nWindow == o.overlay.nWindow && overlay.colour == o.overlay.colour &&
           overlay.bDimUnmarked == o.overlay.bDimUnmarked && nLevelsChanges == o.nLevelsChanges &&
           background == o.background && pData == o.pData && nWidth == o.nWidth &&
           nHeight == o.nHeight && nStride == o.nStride && format == o.format;
}

ViewRenderer::ViewRenderer(InspectedJob job) : m_job(std::move(job)) {}

bool ViewRenderer::Render(const ViewGeometry& view, const PlateSet& plates,
                          const OverlaySettings& settings, const RenderTarget& target) {
    return Draw(view, plates, settings, target, false);
}

bool ViewRenderer::Pan(const ViewGeometry& view, const PlateSet& plates,
                       const OverlaySettings& settings, const RenderTarget& target) {
    return Draw(view, plates, settings, target, true);
}

ViewRenderer::Scratch& ViewRenderer::ScratchFor(std::size_t nWorker) {
    return m_scratch[nWorker];
}

bool ViewRenderer::Draw(const ViewGeometry& view, const PlateSet& plates,
                        const OverlaySettings& settings, const RenderTarget& target, bool bReuse) {
    m_bShifted = false;
    if (!m_job.Problem().empty() || !view.IsValid() || !TargetUsable(target) ||
        plates.Count() != m_job.LayerCount()) {
        m_bHaveLast = false;
        return false;
    }
    const DotShader shader(plates, m_job.nColorBit);
    const TotalInkOverlay overlay(settings, static_cast<int>(shader.Plates().size()),
                                  m_job.FullValue());
    const int nWindow = ValidWindow(settings.nWindow);
    m_proof.reset();
    if (m_proofColours) m_proof.emplace(m_proofColours, plates);
    FrameKey key{view.dPixelsPerDotX,
                 view.dPixelsPerDotY,
                 m_proof ? shader.Key() + ' ' + m_proof->Key() : shader.Key(),
                 shader.Plates(),
                 settings,
                 m_nLevelsChanges,
                 m_background,
                 target.pData,
                 target.nWidth,
                 target.nHeight,
                 target.nStride,
                 target.format};
    const int nW = target.nWidth;
    const int nH = target.nHeight;
    std::optional<int> nDx, nDy;
    if (bReuse && m_bHaveLast && key == m_lastKey) {
        nDx = WholePixels(m_lastView.dOriginX, view.dOriginX, view.dPixelsPerDotX);
        nDy = WholePixels(m_lastView.dOriginY, view.dOriginY, view.dPixelsPerDotY);
    }
    m_bApproximate = false;
    if (nDx && nDy && std::abs(*nDx) < nW && std::abs(*nDy) < nH) {
        // The same picture moved: shift it and draw the strips it leaves bare, with this view's
        // own geometry, so that they are what a whole frame would show there.
        m_bShifted = true;
        if (*nDx != 0 || *nDy != 0) ShiftTarget(target, *nDx, *nDy);
        const PixelRect rows =
            *nDy > 0 ? PixelRect{0, nH - *nDy, nW, nH} : PixelRect{0, 0, nW, -*nDy};
        const int nTop = std::max(0, -*nDy), nBottom = nH - std::max(0, *nDy);
        const PixelRect cols =
            *nDx > 0 ? PixelRect{nW - *nDx, nTop, nW, nBottom} : PixelRect{0, nTop, -*nDx, nBottom};
        if (!rows.Empty()) DrawRect(view, shader, overlay, nWindow, target, rows);
        if (!cols.Empty()) DrawRect(view, shader, overlay, nWindow, target, cols);
    } else {
        DrawRect(view, shader, overlay, nWindow, target, PixelRect{0, 0, nW, nH});
    }
    // An approximation is drawn again in full once the levels it lacked are there.
    m_bHaveLast = !m_bApproximate;
    m_lastKey = std::move(key);
    m_lastView = view;
    return true;
}

void ViewRenderer::DrawRect(const ViewGeometry& view, const DotShader& shader,
                            const TotalInkOverlay& overlay, int nWindow, const RenderTarget& target,
                            const PixelRect& rect) {
    if (rect.Empty()) return;
    if (view.dPixelsPerDotX >= 1 && view.dPixelsPerDotY >= 1)
        DrawDots(view, shader, overlay, nWindow, target, rect);
    else
        DrawReduced(view, shader, overlay, nWindow, target, rect);
    if (m_difference)
        m_difference->Draw(view, m_nDifferencePlates, target, rect.x0, rect.y0, rect.x1, rect.y1,
                           m_differenceScratch);
}

void ViewRenderer::DrawDots(const ViewGeometry& view, const DotShader& shader,
                            const TotalInkOverlay& overlay, int nWindow, const RenderTarget& target,
                            const PixelRect& rect) {
    const int nW = target.nWidth;
    const int nH = target.nHeight;
    const int nRectW = rect.x1 - rect.x0;
    std::vector<int>& cols = m_centreCols;
    std::vector<int>& rows = m_centreRows;
    cols.resize(static_cast<std::size_t>(nW));
    rows.resize(static_cast<std::size_t>(nH));
    m_gridRows.assign(static_cast<std::size_t>(nH), 0);
    m_gridCols.clear();
    const bool bGridX = view.dPixelsPerDotX >= 8;
    const bool bGridY = view.dPixelsPerDotY >= 8;
    int x0 = INT_MAX, x1 = -1, y0 = INT_MAX, y1 = -1;
    for (int p = rect.x0; p < rect.x1; ++p) {
        const int d = DotAtPixelCentre(view.dOriginX, view.dPixelsPerDotX, p, m_job.Width());
        cols[static_cast<std::size_t>(p)] = d;
        if (d >= 0) x0 = std::min(x0, d), x1 = std::max(x1, d);
        if (d >= 0 && bGridX &&
            RawDot(view.dOriginX, view.dPixelsPerDotX, p) !=
                RawDot(view.dOriginX, view.dPixelsPerDotX, p - 1))
            m_gridCols.push_back(p - rect.x0);
    }
    for (int p = rect.y0; p < rect.y1; ++p) {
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
    for (int p = rect.x0; p < rect.x1; ++p) {
        int& x = cols[static_cast<std::size_t>(p)];
        x = x < 0 ? nDots : x - x0;
    }
    const bool bOverlay = bAny && overlay.Active();

    // A few blocks of rows, each sliding its windows down from its first row.
    const std::size_t nRectRows = static_cast<std::size_t>(rect.y1 - rect.y0);
    const std::size_t nBlockRows = (nRectRows + kBlocksPerFrame - 1) / kBlocksPerFrame;
    const std::size_t nBlocks = (nRectRows + nBlockRows - 1) / nBlockRows;
    const std::size_t nBlockWork =
        nBlockRows * static_cast<std::size_t>(nRectW) * kBytesPerPixelOfWork;
    m_scratch.resize(std::max(m_scratch.size(), RowWorkerCount(nBlocks, nBlockWork)));
    ForRowsInParallelByWorker(
        nBlocks, nBlockWork,
        [&](std::size_t nWorker, std::size_t nFirstBlock, std::size_t nEndBlock) {
            Scratch& s = ScratchFor(nWorker);
            const std::size_t nBegin = static_cast<std::size_t>(rect.y0) + nFirstBlock * nBlockRows;
            const std::size_t nEnd =
                std::min(static_cast<std::size_t>(rect.y1), rect.y0 + nEndBlock * nBlockRows);
            if (s.shaded.empty()) s.shaded.resize(1);
            std::vector<std::uint32_t>& dots = s.shaded[0];
            dots.resize(static_cast<std::size_t>(nDots) + 1);
            dots[static_cast<std::size_t>(nDots)] = nBackground;
            std::optional<SlidingWindowSums> windows;
            if (bOverlay) {
                s.sums.resize(static_cast<std::size_t>(nDots));
                s.counts.resize(static_cast<std::size_t>(nDots));
                windows.emplace(m_job, shader.Plates(), x0, x1 + 1, nWindow);
            }
            s.pixels.resize(static_cast<std::size_t>(nRectW));
            s.gridded.resize(static_cast<std::size_t>(nRectW));
            const int* pCols = cols.data() + rect.x0;
            std::uint32_t* pPixels = s.pixels.data();
            int nCachedRow = INT_MIN;
            for (std::size_t py = nBegin; py < nEnd; ++py) {
                const int y = rows[py];
                if (y != nCachedRow) {
                    nCachedRow = y;
                    if (y < 0 || !bAny) {
                        std::fill(s.pixels.begin(), s.pixels.end(), nBackground);
                    } else {
                        std::uint32_t* pDots = dots.data();
                        if (m_proof)
                            m_proof->ShadeRow(m_job, y, x0, nDots, s.proofCache, pDots);
                        else
                            shader.ShadeRow(m_job, y, x0, nDots, pDots);
                        if (overlay.Dims()) overlay.DimRow(pDots, nDots);
                        if (bOverlay) {
                            windows->Row(y, s.sums.data(), s.counts.data());
                            MarkOverLimit(overlay, s.sums.data(), s.counts.data(), nDots, pDots);
                        }
                        for (int px = 0; px < nRectW; ++px)
                            pPixels[px] = pDots[pCols[px]];
                        for (int px : m_gridCols)
                            pPixels[px] = Grid(pPixels[px]);
                    }
                }
                const std::uint32_t* pOut = pPixels;
                if (y >= 0 && m_gridRows[py]) {
                    for (int px = 0; px < nRectW; ++px)
                        s.gridded[static_cast<std::size_t>(px)] =
                            pCols[px] == nDots ? pPixels[px] : Grid(pPixels[px]);
                    pOut = s.gridded.data();
                }
                WriteRow(target, static_cast<int>(py), rect.x0, nRectW, pOut);
            }
        });
}

ViewRenderer::ReducedLevel ViewRenderer::ChooseReducedLevel(const ViewGeometry& view,
                                                            const DotShader& shader,
                                                            const PixelRect& rect) {
    const std::size_t nPlates = shader.Plates().size();
    const double dDotsPerPixel = 1.0 / std::max(view.dPixelsPerDotX, view.dPixelsPerDotY);
    ReducedLevel level;
    // The level drawn has texels of side s with s * s <= 2.5 x the dots per pixel: a pixel's
    // edge cuts texels whose mean stands in for the part inside, and on a slope of g levels per
    // dot that misses by at most g * s * s / (8 x dots per pixel), under a third of g, while the
    // texels a pixel covers stay few (just below 8 dots per pixel, 2 x 2 texels of 4 x 4 dots
    // rather than 4 x 4 of 2 x 2).
    // A quick frame of a job read from its file takes texels up to four times as wide: a
    // sixteenth of the taps, which the full picture drawn behind it makes up for.
    const bool bCoarser = m_bQuick && m_job.IsStored();
    const double dReach = bCoarser ? 16 * kLevelReach : kLevelReach;
    const int kWanted = dDotsPerPixel >= 2
                            ? static_cast<int>(std::floor(std::log2(dReach * dDotsPerPixel) / 2))
                            : 0;
    int k = kWanted;
    // What the full picture would take instead is drawn behind a coarser quick one.
    if (bCoarser && kWanted > 0 &&
        kWanted > static_cast<int>(std::floor(std::log2(kLevelReach * dDotsPerPixel) / 2)))
        m_bApproximate = true;
    // The level whose texels are no larger than a pixel: the total-ink overlay's.
    level.kPixel = dDotsPerPixel >= 2 ? static_cast<int>(std::floor(std::log2(dDotsPerPixel))) : 0;
    const bool bKeyMatches = m_light && m_light->Key() == shader.Key();
    const bool bLightPlanned = OverviewPlan::Of(m_job).nLightFirstLevel > 0;
    // The proof is made from the plates' mean inks, never from the light.
    const bool bLight = k > 0 && nPlates > 1 && bKeyMatches && !m_proof;
    const bool bInk =
        k > 0 && m_ink && (m_proof || nPlates <= 1 || (bLightPlanned && !bKeyMatches));
    if (bLight && m_light->FirstLevel() <= level.kPixel) {
        // Coarser than wished when the finest light level is coarser (jobs of two or three
        // layers, jobs read from their file), rather than shading every dot.
        level.eSource = TexelSource::kLight;
        k = std::clamp(k, m_light->FirstLevel(), m_light->LastLevel());
    } else if (bInk && m_ink->FirstLevel() <= level.kPixel) {
        // One plate's light is linear in its ink, so its ink levels are exact; with more plates
        // they stand in until the light levels for these plates are built.
        level.eSource = TexelSource::kInks;
        k = std::clamp(k, m_ink->FirstLevel(), m_ink->LevelCount());
        m_bApproximate = nPlates > 1 && !m_proof;
    } else {
        k = 0;
    }
    if (k == 0 && kWanted > 0 && m_job.IsStored()) {
        // From the file, the dots under a large view would take long to read: a coarser level
        // stands in where there is one, else the dots under the pixel centres.
        const double dDots =
            (rect.x1 - rect.x0) / view.dPixelsPerDotX * (rect.y1 - rect.y0) / view.dPixelsPerDotY;
        const double dMost =
            m_bQuick ? kQuickDotsPerPixel * (rect.x1 - rect.x0) * (rect.y1 - rect.y0) : kDrawnDots;
        if (dDots > dMost) {
            m_bApproximate = true;
            if (bLight) {
                level.eSource = TexelSource::kLight;
                k = m_light->FirstLevel();
            } else if (bInk) {
                level.eSource = TexelSource::kInks;
                k = m_ink->FirstLevel();
            } else {
                level.eSource = TexelSource::kSampled;
            }
        }
    }
    level.k = k;
    return level;
}

void ViewRenderer::DrawSampled(const ViewGeometry& view, const DotShader& shader,
                               const RenderTarget& target, const PixelRect& rect) {
    std::vector<int>& cx = m_centreCols;
    std::vector<int>& cy = m_centreRows;
    cx.clear();
    m_sampledPixels.clear();
    for (int p = rect.x0; p < rect.x1; ++p) {
        const int d = DotAtPixelCentre(view.dOriginX, view.dPixelsPerDotX, p, m_job.Width());
        if (d >= 0 && (cx.empty() || d > cx.back())) {
            cx.push_back(d);
            m_sampledPixels.push_back(p - rect.x0);
        }
    }
    cy.resize(static_cast<std::size_t>(target.nHeight));
    for (int p = rect.y0; p < rect.y1; ++p)
        cy[static_cast<std::size_t>(p)] =
            DotAtPixelCentre(view.dOriginY, view.dPixelsPerDotY, p, m_job.Height());
    const int nRectW = rect.x1 - rect.x0;
    const int nSampled = static_cast<int>(cx.size());
    const std::uint32_t nBackground = Packed(m_background);
    const std::size_t nRows = static_cast<std::size_t>(rect.y1 - rect.y0);
    const std::size_t nRowWork = static_cast<std::size_t>(nRectW) * kBytesPerPixelOfWork;
    m_scratch.resize(std::max(m_scratch.size(), RowWorkerCount(nRows, nRowWork)));
    ForRowsInParallelByWorker(
        nRows, nRowWork, [&](std::size_t nWorker, std::size_t nFirst, std::size_t nLast) {
            Scratch& s = ScratchFor(nWorker);
            s.pixels.resize(static_cast<std::size_t>(nRectW));
            s.gridded.resize(static_cast<std::size_t>(std::max(nSampled, 1)));
            for (std::size_t py = rect.y0 + nFirst; py < rect.y0 + nLast; ++py) {
                std::fill(s.pixels.begin(), s.pixels.end(), nBackground);
                const int y = cy[py];
                if (y >= 0 && nSampled > 0) {
                    if (m_proof)
                        m_proof->ShadeSampled(m_job, y, cx.data(), nSampled, s.proofCache,
                                              s.gridded.data());
                    else
                        shader.ShadeSampled(m_job, y, cx.data(), nSampled, s.gridded.data());
                    for (int i = 0; i < nSampled; ++i)
                        s.pixels[static_cast<std::size_t>(
                            m_sampledPixels[static_cast<std::size_t>(i)])] =
                            s.gridded[static_cast<std::size_t>(i)];
                }
                WriteRow(target, static_cast<int>(py), rect.x0, nRectW, s.pixels.data());
            }
        });
}

ViewRenderer::ReducedOverlay ViewRenderer::PlanReducedOverlay(const ViewGeometry& view,
                                                              const TotalInkOverlay& overlay,
                                                              std::size_t nPlates, int kPixel,
                                                              int nW, int nH,
                                                              const PixelRect& rect) {
    // Overlay at the pixel centres: from the ink levels when reduced, otherwise from the window
    // totals of the dots under the centres.
    ReducedOverlay plan;
    std::vector<int>& cx = m_centreCols;
    std::vector<int>& cy = m_centreRows;
    cx.resize(static_cast<std::size_t>(nW));
    cy.resize(static_cast<std::size_t>(nH));
    for (int p = rect.x0; p < rect.x1; ++p) {
        const int d = DotAtPixelCentre(view.dOriginX, view.dPixelsPerDotX, p, m_job.Width());
        cx[static_cast<std::size_t>(p)] = d;
        if (d >= 0) plan.x0 = std::min(plan.x0, d), plan.x1 = std::max(plan.x1, d);
    }
    for (int p = rect.y0; p < rect.y1; ++p) {
        const int d = DotAtPixelCentre(view.dOriginY, view.dPixelsPerDotY, p, m_job.Height());
        cy[static_cast<std::size_t>(p)] = d;
        if (d >= 0) plan.y0 = std::min(plan.y0, d), plan.y1 = std::max(plan.y1, d);
    }
    plan.kOverlay = m_ink ? std::min(kPixel, m_ink->LevelCount()) : 0;
    // From a file, an approximate picture takes its marks from the finest level there is.
    const bool bCoarse = m_job.IsStored() && m_bApproximate;
    if (m_ink && plan.kOverlay < m_ink->FirstLevel())
        plan.kOverlay = bCoarse ? m_ink->FirstLevel() : 0;
    plan.bInk = overlay.Active() && plan.kOverlay > 0;
    // Below two dots per pixel (or before the ink levels exist) the windows of the dots under
    // the pixel centres, slid down the rows.
    plan.bDots = overlay.Active() && !plan.bInk && !bCoarse && plan.x1 >= 0 && plan.y1 >= 0;
    if (plan.bInk) {
        // The mark of every total a texel can hold, and each pixel's texel column.
        m_overlayAlpha.resize(nPlates * 255 + 1);
        for (std::size_t n = 0; n < m_overlayAlpha.size(); ++n)
            m_overlayAlpha[n] = static_cast<std::uint16_t>(overlay.Alpha(n, 1));
        for (int p = rect.x0; p < rect.x1; ++p) {
            int& x = cx[static_cast<std::size_t>(p)];
            if (x >= 0) x >>= plan.kOverlay;
        }
        // The least texel total that is marked: a row of texels whose largest total is below it
        // marks nothing.
        plan.nLeastMarked =
            static_cast<std::uint32_t>(std::find_if(m_overlayAlpha.begin(), m_overlayAlpha.end(),
                                                    [](std::uint16_t a) { return a != 0; }) -
                                       m_overlayAlpha.begin());
    }
    return plan;
}

void ViewRenderer::DrawReduced(const ViewGeometry& view, const DotShader& shader,
                               const TotalInkOverlay& overlay, int nWindow,
                               const RenderTarget& target, const PixelRect& rect) {
    const int nW = target.nWidth;
    const int nH = target.nHeight;
    const int nRectW = rect.x1 - rect.x0;
    const std::size_t nPlates = shader.Plates().size();
    const ReducedLevel level = ChooseReducedLevel(view, shader, rect);
    if (level.eSource == TexelSource::kSampled) {
        DrawSampled(view, shader, target, rect);
        return;
    }
    const int k = level.k;

    // The taps of every pixel (cheap), the texels only of those in the rectangle.
    m_tx.Build(view.dOriginX, view.dPixelsPerDotX, nW, m_job.Width(), k);
    m_ty.Build(view.dOriginY, view.dPixelsPerDotY, nH, m_job.Height(), k);
    int i0 = 0, i1 = -1;
    if (!m_tx.TexelRange(rect.x0, rect.x1, i0, i1)) i0 = 0, i1 = -1;
    const int nTexels = i1 - i0 + 1;
    // Light levels hold B, G, R; shaded rows 0xffRRGGBB words, which are B, G, R, 255 in memory
    // on the little-endian machines this runs on.
    // The proof's texels hold the dot values of cyan, magenta, yellow and black instead.
    const std::size_t nChannels = level.eSource == TexelSource::kLight ? 3 : 4;
    static_assert(std::endian::native == std::endian::little);

    const ReducedOverlay plan =
        PlanReducedOverlay(view, overlay, nPlates, level.kPixel, nW, nH, rect);
    const int kOverlay = plan.kOverlay;
    const int x0 = plan.x0, x1 = plan.x1;
    const std::vector<int>& cx = m_centreCols;
    const std::vector<int>& cy = m_centreRows;

    const std::uint32_t bg[3] = {m_background.b, m_background.g, m_background.r};
    const int nTaps = m_tx.MaxCount(rect.x0, rect.x1);
    const int nRowTapsMost = m_ty.MaxCount(rect.y0, rect.y1);
    m_tx.Padded(rect.x0, rect.x1, nTaps, i0, m_startX, m_weightX);
    // Two pixels and two taps at a time where the vector level makes that the faster.
    const bool bPaired =
        PairedFilterPays() && PairTapWeights(nTaps, m_weightX.data(), nRectW, m_pairedX);
    const std::size_t nRowValues = static_cast<std::size_t>(std::max(nTexels, 0)) * nChannels;
    const std::size_t nRectRows = static_cast<std::size_t>(rect.y1 - rect.y0);
    const std::size_t nRowWork = static_cast<std::size_t>(nRectW) * kBytesPerPixelOfWork;
    m_scratch.resize(std::max(m_scratch.size(), RowWorkerCount(nRectRows, nRowWork)));
    ForRowsInParallelByWorker(
        nRectRows, nRowWork, [&](std::size_t nWorker, std::size_t nFirst, std::size_t nLast) {
            Scratch& s = ScratchFor(nWorker);
            // Light levels are read as they are; shaded rows are kept in one slot for each texel
            // row a pixel row reads, and one more.
            std::optional<TexelRowCache> shaded;
            if (level.eSource != TexelSource::kLight)
                shaded.emplace(s.shaded, s.shadedRow, static_cast<std::size_t>(nRowTapsMost) + 1,
                               nTexels);
            const auto texelRow = [&](int j) -> const std::uint8_t* {
                if (!shaded)
                    return m_light->Level(k).ptr<std::uint8_t>(j) +
                           3 * static_cast<std::size_t>(i0);
                return shaded->Row(j, [&](std::uint32_t* pRow) {
                    std::uint8_t* pInks = reinterpret_cast<std::uint8_t*>(pRow);
                    if (m_proof && level.eSource == TexelSource::kDots)
                        m_proof->InkRow(m_job, j, i0, nTexels, pInks);
                    else if (m_proof)
                        m_proof->InkLevelRow(*m_ink, k, j, i0, nTexels, pInks);
                    else if (level.eSource == TexelSource::kDots)
                        shader.ShadeRow(m_job, j, i0, nTexels, pRow);
                    else
                        ShadeInkRow(shader, k, j, i0, nTexels, s.values, pRow);
                });
            };

            // Past the texels, room for the weightless taps that pad every pixel's and for the
            // fourth lane read with the last.
            // The proof reads its black one value on.
            s.column.resize(nRowValues + (static_cast<std::size_t>(nTaps) + 2) * nChannels);
            s.sumsScratch.resize(nRowValues);
            s.pixels.resize(static_cast<std::size_t>(nRectW));
            s.rows.resize(static_cast<std::size_t>(nRowTapsMost) + nPlates);
            const std::uint8_t** pTexelRows = s.rows.data();
            const std::uint8_t** pOverlayRows = s.rows.data() + nRowTapsMost;
            std::uint32_t* pPixels = s.pixels.data();
            const int* pCx = cx.data() + rect.x0;
            std::optional<SlidingWindowSums> windows;
            int nWindowRow = INT_MIN;
            // The texel row of the marks looked at last, and whether any of the row is marked.
            int nMarksRow = INT_MIN;
            bool bRowMarks = false;
            if (plan.bDots) {
                windows.emplace(m_job, shader.Plates(), x0, x1 + 1, nWindow);
                s.sums.resize(static_cast<std::size_t>(x1 - x0 + 1));
                s.counts.resize(static_cast<std::size_t>(x1 - x0 + 1));
            }
            for (std::size_t py = rect.y0 + nFirst; py < rect.y0 + nLast; ++py) {
                const int nRowTaps = m_ty.count[py];
                if (nRowTaps > 0 && nTexels > 0) {
                    // Down the texel rows first, a vectorised pass; then across, pixel by pixel.
                    for (int t = 0; t < nRowTaps; ++t)
                        pTexelRows[t] = texelRow(m_ty.first[py] + t);
                    SumTexelRows(nRowTaps, pTexelRows, m_ty.weight.data() + m_ty.offset[py],
                                 nRowValues, s.sumsScratch.data(), s.column.data());
                    if (m_proof)
                        ProofPixelRow(s, nTaps, bPaired, py, rect, pPixels);
                    else if (bPaired)
                        FilterColumnSumsPaired(nChannels, nTaps, s.column.data(), m_startX.data(),
                                               m_pairedX.data(), m_tx.inside.data() + rect.x0,
                                               m_ty.inside[py], bg, nRectW, pPixels);
                    else
                        FilterColumnSums(nChannels, nTaps, s.column.data(), m_startX.data(),
                                         m_weightX.data(), m_tx.inside.data() + rect.x0,
                                         m_ty.inside[py], bg, nRectW, pPixels);
                    if (overlay.Dims()) overlay.DimRow(pPixels, nRectW);
                } else {
                    std::fill(s.pixels.begin(), s.pixels.end(), Packed(m_background));
                }
                const int y = cy[py];
                if (y >= 0 && plan.bInk && (y >> kOverlay) != nMarksRow) {
                    nMarksRow = y >> kOverlay;
                    for (std::size_t n = 0; n < nPlates; ++n)
                        pOverlayRows[n] =
                            m_ink->Level(shader.Plates()[n], kOverlay).ptr<std::uint8_t>(nMarksRow);
                    bRowMarks =
                        x1 >= 0 &&
                        MaxLayerSum(pOverlayRows, static_cast<int>(nPlates), x0 >> kOverlay,
                                    (x1 >> kOverlay) - (x0 >> kOverlay) + 1) >= plan.nLeastMarked;
                }
                if (y >= 0 && plan.bInk && bRowMarks) {
                    MarkInkRow(overlay, pOverlayRows, nPlates, m_overlayAlpha.data(), pCx, nRectW,
                               pPixels);
                } else if (y >= 0 && plan.bDots) {
                    if (y != nWindowRow) {
                        // Rows passed over only move the column sums down.
                        windows->Row(y, s.sums.data(), s.counts.data());
                        nWindowRow = y;
                        // Mostly no window of a row is over: the largest sum within the limit
                        // of the smallest window settles that.
                        std::uint32_t nLargest = 0, nFewest = 0;
                        MaxAndMin(s.sums.data(), s.counts.data(), x1 - x0 + 1, nLargest, nFewest);
                        bRowMarks = nLargest > overlay.MostNotOver(nFewest);
                    }
                    if (bRowMarks)
                        MarkDotRow(overlay, s.sums.data(), s.counts.data(), x0, pCx, nRectW,
                                   pPixels);
                }
                WriteRow(target, static_cast<int>(py), rect.x0, nRectW, pPixels);
            }
        });
}

void ViewRenderer::ShadeInkRow(const DotShader& shader, int k, int j, int i0, int nTexels,
                               std::vector<std::uint8_t>& values, std::uint32_t* pRow) const {
    const std::size_t nPlates = shader.Plates().size();
    values.resize(nPlates);
    std::uint8_t* pValues = values.data();
    const std::uint8_t* inkRows[PlateSet::kMaxPlates];
    for (std::size_t p = 0; p < nPlates; ++p)
        inkRows[p] = m_ink->Level(shader.Plates()[p], k).ptr<std::uint8_t>(j) + i0;
    for (int i = 0; i < nTexels; ++i) {
        for (std::size_t p = 0; p < nPlates; ++p)
            pValues[p] = inkRows[p][i];
        pRow[i] = shader.ShadeAverage(pValues);
    }
}

void ViewRenderer::ProofPixelRow(Scratch& s, int nTaps, bool bPaired, std::size_t py,
                                 const PixelRect& rect, std::uint32_t* pPixels) const {
    const int nRectW = rect.x1 - rect.x0;
    const std::size_t nPixels = static_cast<std::size_t>(nRectW);
    s.proofInks.resize(nPixels);
    s.proofBlack.resize(nPixels);
    s.proofCmyk.resize(4 * nPixels);
    const std::uint32_t* pInsideX = m_tx.inside.data() + rect.x0;
    const std::uint32_t nInsideY = m_ty.inside[py];
    // Outside the job counts as no ink here; such pixels are mixed with the background below.
    const std::uint32_t noInk[3] = {0, 0, 0};
    // Each pixel's mean cyan, magenta and yellow come out in the B, G, R places of one pass, its
    // black, a value further on, in the R place of another.
    for (int nPass = 0; nPass < 2; ++nPass) {
        const std::uint16_t* pColumn = s.column.data() + nPass;
        std::uint32_t* pOut = nPass == 0 ? s.proofInks.data() : s.proofBlack.data();
        if (bPaired)
            FilterColumnSumsPaired(4, nTaps, pColumn, m_startX.data(), m_pairedX.data(), pInsideX,
                                   nInsideY, noInk, nRectW, pOut);
        else
            FilterColumnSums(4, nTaps, pColumn, m_startX.data(), m_weightX.data(), pInsideX,
                             nInsideY, noInk, nRectW, pOut);
    }
    constexpr std::uint64_t kWhole = std::uint64_t{FixedTaps::kOne} * FixedTaps::kOne;
    std::uint8_t* pCmyk = s.proofCmyk.data();
    for (std::size_t px = 0; px < nPixels; ++px) {
        const std::uint32_t nCmy = s.proofInks[px], nK = s.proofBlack[px];
        std::uint8_t* pInk = pCmyk + 4 * px;
        pInk[0] = static_cast<std::uint8_t>(nCmy);
        pInk[1] = static_cast<std::uint8_t>(nCmy >> 8);
        pInk[2] = static_cast<std::uint8_t>(nCmy >> 16);
        pInk[3] = static_cast<std::uint8_t>(nK >> 16);
        const std::uint64_t nInside = std::uint64_t{nInsideY} * pInsideX[px];
        if (nInside > 0 && nInside < kWhole)
            // At the job's edge: the mean over the part of the pixel inside it.
            for (int i = 0; i < 4; ++i)
                pInk[i] = static_cast<std::uint8_t>(
                    std::min<std::uint64_t>(255, (pInk[i] * kWhole + nInside / 2) / nInside));
    }
    if (m_bQuick && m_job.IsStored()) {
        // A quick frame's mean inks to 32 levels each: a frame then has few enough distinct inks
        // for the cache to spare nearly every transform, and the full picture drawn behind it
        // proofs the inks as they are.
        static const std::array<std::uint8_t, 256> kCoarse = [] {
            std::array<std::uint8_t, 256> coarse{};
            for (unsigned v = 0; v < 256; ++v)
                coarse[v] = static_cast<std::uint8_t>(((v * 31 + 127) / 255 * 255 + 15) / 31);
            return coarse;
        }();
        for (std::size_t i = 0; i < 4 * nPixels; ++i)
            pCmyk[i] = kCoarse[pCmyk[i]];
    }
    m_proofColours->ShadeMeans(pCmyk, nRectW, s.proofCache, pPixels);
    // The background takes the part of each pixel outside the job.
    const std::uint32_t bg[3] = {m_background.b, m_background.g, m_background.r};
    for (std::size_t px = 0; px < nPixels; ++px) {
        const std::uint64_t nInside = std::uint64_t{nInsideY} * pInsideX[px];
        if (nInside >= kWhole) continue;
        const std::uint32_t p = pPixels[px];
        std::uint32_t nOut = 0xff000000u;
        for (int c = 0; c < 3; ++c) {
            const std::uint64_t v = (p >> (8 * c)) & 0xff;
            nOut |= static_cast<std::uint32_t>(
                        (v * nInside + bg[c] * (kWhole - nInside) + kWhole / 2) / kWhole)
                    << (8 * c);
        }
        pPixels[px] = nOut;
    }
}
