#pragma once
// Draws what a view of the job shows into a caller's buffer: only the visible part, from the
// layers at one dot per pixel and above (each pixel the dot under its centre, so dots become
// blocks), from the overview levels below it (each pixel the area-weighted mean of the light of
// the dots it covers), with the total-ink overlay and, at 8 pixels per dot and above, a grid on
// the dot boundaries.
#include "inspect/DifferenceMarks.h"
#include "inspect/FixedTaps.h"
#include "inspect/InspectedJob.h"
#include "inspect/Overview.h"
#include "inspect/PlateSet.h"
#include "inspect/ProofCache.h"
#include "inspect/ProofColours.h"
#include "inspect/ProofShader.h"
#include "inspect/TotalInkOverlay.h"
#include "inspect/ViewGeometry.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Rgb32: one 32-bit word per pixel, 0xffRRGGBB in the machine's byte order. Rgb24: bytes R, G, B.
enum class PixelFormat { Rgb32, Rgb24 };

struct RenderTarget {
    std::uint8_t* pData = nullptr;
    int nWidth = 0;
    int nHeight = 0;
    std::ptrdiff_t nStride = 0; // bytes from one row to the next
    PixelFormat format = PixelFormat::Rgb32;
};

class ViewRenderer {
public:
    explicit ViewRenderer(InspectedJob job);

    const InspectedJob& Job() const { return m_job; }
    // Overview levels, as they become ready (either may be reset to none).
    void SetInkLevels(std::shared_ptr<const InkLevels> levels) {
        m_ink = std::move(levels);
        ++m_nLevelsChanges;
    }
    void SetLightLevels(std::shared_ptr<const LightLevels> levels) {
        m_light = std::move(levels);
        ++m_nLevelsChanges;
    }
    const std::shared_ptr<const InkLevels>& Ink() const { return m_ink; }
    const std::shared_ptr<const LightLevels>& Light() const { return m_light; }
    // The difference of two jobs drawn over the picture, for the plates of nPlateMask (bit p for
    // plate p, which may lie beyond this job's layers); none with null.
    void SetDifference(std::shared_ptr<const DifferenceMarks> marks, std::uint32_t nPlateMask) {
        if (marks == m_difference && nPlateMask == m_nDifferencePlates) return;
        m_difference = std::move(marks);
        m_nDifferencePlates = nPlateMask;
        ++m_nLevelsChanges;
    }
    const std::shared_ptr<const DifferenceMarks>& Difference() const { return m_difference; }
    std::uint32_t DifferencePlates() const { return m_nDifferencePlates; }
    // The colour-managed proof in place of the plates' light: the visible plates among layers
    // 0-3 through the transform's output profile (see ProofShader); none with null.
    void SetProof(std::shared_ptr<const ProofTransform> transform) {
        m_proofColours = ProofColours::Make(std::move(transform), m_job.nColorBit);
        ++m_nLevelsChanges;
    }
    // The same with colours made beforehand (off the window's thread); colours made for jobs of
    // another depth are made again for this one's.
    void SetProofColours(std::shared_ptr<const ProofColours> colours) {
        if (colours && colours->ColorBit() != ProofColours::DepthFor(m_job.nColorBit))
            colours = ProofColours::Make(colours->SharedTransform(), m_job.nColorBit);
        m_proofColours = std::move(colours);
        ++m_nLevelsChanges;
    }
    const std::shared_ptr<const ProofColours>& Proof() const { return m_proofColours; }
    // The colour around the job.
    void SetBackground(Rgb8 colour) { m_background = colour; }
    // Quick: a job read from its file is drawn only from what is cheap to have (the overview
    // levels, however coarse, or the dots under the pixel centres) and never from more of its
    // dots than a few times the pixels; the picture is then approximate. Otherwise it reads the
    // dots it needs up to a bound (kDrawnDots) and samples beyond it until there are levels.
    void SetQuick(bool bQuick) { m_bQuick = bQuick; }

    // Draws the view; false (target untouched) when the job, the geometry or the target is
    // unusable.
    bool Render(const ViewGeometry& view, const PlateSet& plates, const OverlaySettings& overlay,
                const RenderTarget& target);

    // The same, reusing what the last Render or Pan drew into this same target, which must still
    // hold it: when the view only moved by whole pixels at the same magnification, with the same
    // plates, overlay, levels and background, the old picture is shifted and only the strips it
    // leaves bare are drawn. Otherwise the whole view is drawn.
    bool Pan(const ViewGeometry& view, const PlateSet& plates, const OverlaySettings& overlay,
             const RenderTarget& target);

    // True when the last picture was an approximation (averaged inks coloured, because the light
    // levels for these plates are not built yet); draw again once they are.
    bool LastWasApproximate() const { return m_bApproximate; }
    // True when the last picture reused the one before it (drew only the bare strips).
    bool LastWasShifted() const { return m_bShifted; }

private:
    // A rectangle of the target's pixels: columns [x0, x1), rows [y0, y1).
    struct PixelRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool Empty() const { return x1 <= x0 || y1 <= y0; }
    };
    // What a picture depends on besides its origin: equal for two frames when one may be shifted
    // into the other.
    struct FrameKey {
        double dScaleX = 0, dScaleY = 0;
        std::string sShading;
        std::vector<int> plates;
        OverlaySettings overlay;
        std::uint64_t nLevelsChanges = 0; // levels set so far: any new ones draw afresh
        Rgb8 background;
        std::uint8_t* pData = nullptr;
        int nWidth = 0, nHeight = 0;
        std::ptrdiff_t nStride = 0;
        PixelFormat format = PixelFormat::Rgb32;

        bool operator==(const FrameKey& other) const;
    };
    // Per worker, the rows a frame needs, kept from frame to frame.
    struct Scratch {
        std::vector<std::vector<std::uint32_t>> shaded; // texel rows, by slot
        std::vector<int> shadedRow;                     // the row each slot holds
        std::vector<std::uint16_t> column;
        std::vector<std::uint32_t> sumsScratch;
        std::vector<std::uint32_t> pixels;
        std::vector<std::uint32_t> gridded;
        std::vector<std::uint32_t> sums, counts;
        std::vector<std::uint8_t> values;
        std::vector<const std::uint8_t*> rows;
        // The proof: colours transformed lately, and a row's averaged inks and their colours.
        ProofCache proofCache;
        std::vector<std::uint32_t> proofInks, proofBlack;
        std::vector<std::uint8_t> proofCmyk;
    };

    // Where the texels of a reduced picture come from, and at which level.
    enum class TexelSource { kDots, kLight, kInks, kSampled };
    struct ReducedLevel {
        TexelSource eSource = TexelSource::kDots;
        int k = 0;      // the level drawn (0: the dots themselves)
        int kPixel = 0; // the level whose texels are no larger than a pixel
    };
    // The total-ink overlay of a reduced picture: from the ink levels at kOverlay (bInk), or
    // from the windows of the dots under the pixel centres (bDots), [x0, x1] x [y0, y1] of them.
    struct ReducedOverlay {
        bool bInk = false, bDots = false;
        int kOverlay = 0;
        std::uint32_t nLeastMarked = 0; // the least texel total that is marked
        int x0 = INT_MAX, x1 = -1, y0 = INT_MAX, y1 = -1;
    };

    bool Draw(const ViewGeometry& view, const PlateSet& plates, const OverlaySettings& overlay,
              const RenderTarget& target, bool bReuse);
    void DrawRect(const ViewGeometry& view, const DotShader& shader, const TotalInkOverlay& overlay,
                  int nWindow, const RenderTarget& target, const PixelRect& rect);
    void DrawDots(const ViewGeometry& view, const DotShader& shader, const TotalInkOverlay& overlay,
                  int nWindow, const RenderTarget& target, const PixelRect& rect);
    void DrawReduced(const ViewGeometry& view, const DotShader& shader,
                     const TotalInkOverlay& overlay, int nWindow, const RenderTarget& target,
                     const PixelRect& rect);
    // The level a reduced picture is drawn from; an approximation is noted in m_bApproximate.
    ReducedLevel ChooseReducedLevel(const ViewGeometry& view, const DotShader& shader,
                                    const PixelRect& rect);
    // Each pixel the dot under its centre, read from the rows under the pixel rows only.
    void DrawSampled(const ViewGeometry& view, const DotShader& shader, const RenderTarget& target,
                     const PixelRect& rect);
    // Each pixel's dot (or overlay texel) under its centre into m_centreCols and m_centreRows,
    // and the overlay's source, with its marks in m_overlayAlpha when from the ink levels.
    ReducedOverlay PlanReducedOverlay(const ViewGeometry& view, const TotalInkOverlay& overlay,
                                      std::size_t nPlates, int kPixel, int nW, int nH,
                                      const PixelRect& rect);
    // Texel row j of the ink levels at level k, [i0, i0 + nTexels), shaded from the plates' mean
    // inks.
    void ShadeInkRow(const DotShader& shader, int k, int j, int i0, int nTexels,
                     std::vector<std::uint8_t>& values, std::uint32_t* pRow) const;
    // The proof of one pixel row from the filtered column sums of its CMYK texels: each pixel's
    // mean inks over the part of it inside the job through the profile, the rest background.
    void ProofPixelRow(Scratch& s, int nTaps, bool bPaired, std::size_t py, const PixelRect& rect,
                       std::uint32_t* pPixels) const;
    Scratch& ScratchFor(std::size_t nWorker);

    InspectedJob m_job;
    std::shared_ptr<const InkLevels> m_ink;
    std::shared_ptr<const LightLevels> m_light;
    std::shared_ptr<const DifferenceMarks> m_difference;
    std::shared_ptr<const ProofColours> m_proofColours;
    // The proof of the frame being drawn, when there is one.
    std::optional<ProofShader> m_proof;
    std::uint32_t m_nDifferencePlates = 0;
    DifferenceMarks::Scratch m_differenceScratch;
    Rgb8 m_background{128, 128, 128};
    bool m_bApproximate = false;
    bool m_bShifted = false;
    bool m_bQuick = false;
    std::uint64_t m_nLevelsChanges = 0;
    // The last frame drawn into a target, for Pan: what it depends on and where it looked.
    bool m_bHaveLast = false;
    FrameKey m_lastKey;
    ViewGeometry m_lastView;
    // Kept from frame to frame so that drawing allocates nothing once warm.
    FixedTaps m_tx, m_ty;
    std::vector<std::uint32_t> m_startX; // the horizontal taps padded to one length
    std::vector<std::uint16_t> m_weightX;
    std::vector<std::uint32_t> m_pairedX; // the same weights laid out for the paired filter
    std::vector<int> m_centreCols, m_centreRows;
    std::vector<int> m_gridCols;      // pixel columns that start a dot, at 8 pixels per dot and up
    std::vector<char> m_gridRows;     // per pixel row: whether it starts a dot
    std::vector<int> m_sampledPixels; // a sampled frame: the pixel column of each dot sampled
    std::vector<std::uint16_t> m_overlayAlpha;
    std::vector<Scratch> m_scratch;
};
