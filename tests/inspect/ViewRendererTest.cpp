/*
 * Checks ViewRenderer against plain per-pixel references. Magnified views must match exactly and
 * reduced views within 2 per channel. A checkerboard seen from afar must look flat grey. Averaged
 * inks stand in while the light levels do not match the plates, and the total-ink overlay marks
 * exactly the pixels over the limit. A frame panned by whole pixels must equal one drawn afresh,
 * and the file also checks the grid, Rgb24 strides and refused targets. Render draws into a matrix
 * of 0xffRRGGBB words, At and Channel pick a pixel and a channel from it, and ReferencePixel
 * recomputes a pixel from the dots by area.
 */
#include "inspect/ViewRenderer.h"
#include "inspect/Readout.h"
#include "tests/inspect/InspectJobs.h"
#include "tests/support/AtEveryVectorLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The reference blends any area outside the job with this colour, and renderers that are compared
// with it are set to the same colour.
constexpr Rgb8 kBackground{128, 128, 128};

// 0xffRRGGBB words, one per pixel.
cv::Mat Render(ViewRenderer& renderer, const ViewGeometry& view, const PlateSet& plates, int nWidth,
               int nHeight, const OverlaySettings& overlay = {}) {
    // The image starts zeroed; the target points at its buffer with the matrix's own step as the
    // stride.
    cv::Mat image(nHeight, nWidth, CV_32SC1, cv::Scalar(0));
    const RenderTarget target{image.data, nWidth, nHeight, static_cast<std::ptrdiff_t>(image.step),
                              PixelFormat::Rgb32};
    EXPECT_TRUE(renderer.Render(view, plates, overlay, target));
    return image;
}

std::uint32_t At(const cv::Mat& image, int x, int y) {
    // The word is stored as a signed int and read back as an unsigned word.
    return static_cast<std::uint32_t>(image.at<std::int32_t>(y, x));
}

// Channel 0 is red (shift 16), 1 green (shift 8), 2 blue (shift 0): for 0xff336699 channel 1 is
// 0x66.
int Channel(std::uint32_t p, int c) {
    return static_cast<int>((p >> (16 - 8 * c)) & 0xff);
}

// The plain way: above one dot per pixel the dot under the pixel's centre; below it the mean
// light of every dot the pixel touches, weighted by the area that falls inside the pixel, the
// area outside the job counted as background.
std::array<double, 3> ReferencePixel(const InspectedJob& job, const DotShader& shader,
                                     const ViewGeometry& v, int px, int py) {
    // Only the plates the shader lists are read, in its order, and their values are shaded into a
    // colour.
    const auto light = [&](int x, int y) {
        std::vector<std::uint8_t> values;
        for (int p : shader.Plates())
            values.push_back(job.layers[p].at<std::uint8_t>(y, x));
        const std::uint32_t c = shader.ShadeDot(values.data());
        return std::array<double, 3>{double(Channel(c, 0)), double(Channel(c, 1)),
                                     double(Channel(c, 2))};
    };
    const std::array<double, 3> bg{double(kBackground.r), double(kBackground.g),
                                   double(kBackground.b)};
    // From one pixel per dot on both axes a pixel shows the dot under its centre: at origin 10 and
    // 4 pixels per dot, pixel 5 samples 10 + 5.5 / 4 = 11.375, which is dot 11.
    if (v.dPixelsPerDotX >= 1 && v.dPixelsPerDotY >= 1) {
        const double x = std::floor(v.dOriginX + (px + 0.5) / v.dPixelsPerDotX);
        const double y = std::floor(v.dOriginY + (py + 0.5) / v.dPixelsPerDotY);
        // A centre that falls outside the job shows the background.
        if (x < 0 || y < 0 || x >= job.Width() || y >= job.Height()) return bg;
        return light(int(x), int(y));
    }
    // The pixel spans [a, b) by [c, d) in dots.
    const double a = v.dOriginX + px / v.dPixelsPerDotX,
                 b = v.dOriginX + (px + 1) / v.dPixelsPerDotX;
    const double c = v.dOriginY + py / v.dPixelsPerDotY,
                 d = v.dOriginY + (py + 1) / v.dPixelsPerDotY;
    std::array<double, 3> sum{0, 0, 0};
    double dInside = 0;
    // Only dots inside the job are visited; the part of the pixel beyond the job is left for the
    // background.
    for (int y = std::max(0, int(std::floor(c))); y < std::min<double>(job.Height(), d); ++y)
        for (int x = std::max(0, int(std::floor(a))); x < std::min<double>(job.Width(), b); ++x) {
            // The overlap area: at 0.4 pixels per dot with a = 2.5 and b = 5, dot 2 counts for a
            // width of 0.5.
            const double w = (std::min(b, x + 1.0) - std::max(a, double(x))) *
                             (std::min(d, y + 1.0) - std::max(c, double(y)));
            // A dot that only touches the pixel's edge has no area inside it.
            if (w <= 0) continue;
            const std::array<double, 3> l = light(x, y);
            for (int k = 0; k < 3; ++k)
                sum[k] += w * l[k];
            dInside += w;
        }
    const double dArea = (b - a) * (d - c);
    for (int k = 0; k < 3; ++k)
        sum[k] = (sum[k] + (dArea - dInside) * bg[k]) / dArea;
    return sum;
}

// True where a pixel starts a new dot at 8 pixels per dot or more.
bool OnGrid(double dOrigin, double dScale, int p) {
    return dScale >= 8 &&
           std::floor(dOrigin + (p + 0.5) / dScale) != std::floor(dOrigin + (p - 0.5) / dScale);
}

// One family of random views: a depth, a zoom range, an aspect and a choice of plates.
struct ViewCase {
    const char* name;
    unsigned nColorBit;
    double dMinZoom, dMaxZoom; // device pixels per dot, drawn log-uniformly
    double dAspect;            // y scale over x scale
    int nSolo; // -1: the four process plates and an extra ink; else that plate alone
    // Reductions by powers of two from texel-aligned origins, so that pixel edges fall on texel
    // edges. Otherwise any reduction, over dots that vary smoothly, where a texel cut by a
    // pixel's edge lends its mean to the part inside. Both within 2 levels.
    bool bAligned = false;
};

void PrintTo(const ViewCase& c, std::ostream* os) {
    *os << c.name;
}

// Each case runs once at every vector level.
class RandomViews : public AtEveryVectorLevel<ViewCase> {};

TEST_P(RandomViews, MatchThePlainReferencePixelForPixel) {
    const ViewCase& t = TestCase();
    // The seed depends on the depth, so each depth gets its own dots.
    InspectedJob job = RandomJob(t.nColorBit, 5, 203, 149, 100 + t.nColorBit);
    const bool bReduced = t.dMinZoom < 1;
    // Unaligned reductions replace the random dots with a smooth field.
    if (bReduced && !t.bAligned)
        for (int l = 0; l < 5; ++l)
            for (int y = 0; y < job.Height(); ++y)
                for (int x = 0; x < job.Width(); ++x) {
                    // The field stays within 0 to 1, and each layer gets its own period so that
                    // the layers differ.
                    const double d = 0.5 + 0.5 * std::sin(x / (70.0 + 5 * l) + y / (90.0 + 7 * l));
                    // The value is scaled to a code, which ReadBackValue turns into the dot value
                    // stored in the layer.
                    const unsigned nCode = unsigned(std::lround(d * job.MaxCode()));
                    job.layers[l].at<std::uint8_t>(y, x) =
                        DotCodes::ReadBackValue(t.nColorBit, nCode);
                }
    PlateSet plates(5);
    if (t.nSolo >= 0) plates.SetSolo(t.nSolo);
    const DotShader shader(plates, job.nColorBit);
    ViewRenderer renderer(job);
    renderer.SetBackground(kBackground);
    renderer.SetInkLevels(std::make_shared<InkLevels>(*InkLevels::Build(job, {})));
    // Light levels are set only when Build gives them.
    if (auto light = LightLevels::Build(job, shader, {}))
        renderer.SetLightLevels(std::make_shared<LightLevels>(std::move(*light)));

    // The seed depends on the zoom range and the depth, so each case draws its own fixed series of
    // views.
    cv::RNG rng(static_cast<std::uint64_t>(t.dMinZoom * 1000 + t.nColorBit));
    constexpr int kW = 37, kH = 23;
    for (int n = 0; n < 12; ++n) {
        // The zoom is drawn uniformly in its logarithm, so from 1 to 32 the range 1 to 2 is as
        // likely as 16 to 32.
        double dZoom = std::exp(rng.uniform(std::log(t.dMinZoom), std::log(t.dMaxZoom)));
        ViewGeometry view;
        // Origins from -0.3 to 1.0 of the job's size, so views hang off either edge.
        view.dOriginX = rng.uniform(-0.3, 1.0) * job.Width();
        view.dOriginY = rng.uniform(-0.3, 1.0) * job.Height();
        if (t.bAligned) {
            // The zoom is snapped to the nearest power-of-two reduction: 0.3 gives -log2 = 1.74,
            // rounded to 2, a side of 4 and a zoom of 0.25; the origins then snap to multiples of
            // 4.
            const double dSide = std::exp2(std::round(-std::log2(dZoom)));
            dZoom = 1 / dSide;
            view.dOriginX = std::round(view.dOriginX / dSide) * dSide;
            view.dOriginY = std::round(view.dOriginY / dSide) * dSide;
        }
        view.dPixelsPerDotX = dZoom;
        view.dPixelsPerDotY = dZoom * t.dAspect;
        const cv::Mat image = Render(renderer, view, plates, kW, kH);
        // Only views at one pixel per dot or more on both axes are exact; the others may differ by
        // 2 per channel.
        const bool bExact = view.dPixelsPerDotX >= 1 && view.dPixelsPerDotY >= 1;
        // The light levels match the plates, so no frame may be approximate.
        EXPECT_FALSE(renderer.LastWasApproximate());
        for (int py = 0; py < kH; ++py)
            for (int px = 0; px < kW; ++px) {
                // Grid lines are checked on their own.
                if (OnGrid(view.dOriginX, view.dPixelsPerDotX, px) ||
                    OnGrid(view.dOriginY, view.dPixelsPerDotY, py))
                    continue;
                const std::array<double, 3> ref = ReferencePixel(job, shader, view, px, py);
                const std::uint32_t p = At(image, px, py);
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(Channel(p, c), ref[c], bExact ? 0.0 : 2.0)
                        << "zoom " << dZoom << " origin " << view.dOriginX << ", " << view.dOriginY
                        << " pixel " << px << ", " << py << " channel " << c;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Zooms, RandomViews,
    testing::Combine(
        testing::Values(ViewCase{"OneBitMagnified", 1, 1, 32, 1, -1},
                        ViewCase{"EightBitMagnified", 8, 1, 32, 1, -1},
                        ViewCase{"TwoBitMagnifiedTallDots", 2, 1, 16, 2, -1},
                        ViewCase{"OneBitNoiseReducedAligned", 1, 1.0 / 16, 0.5, 1, -1, true},
                        ViewCase{"FourBitNoiseReducedAligned", 4, 1.0 / 16, 0.5, 1, -1, true},
                        ViewCase{"OneBitNoiseExtraInkAloneAligned", 1, 1.0 / 16, 0.5, 1, 4, true},
                        ViewCase{"TwoBitNoiseWideDotsAligned", 2, 1.0 / 8, 0.5, 0.5, -1, true},
                        ViewCase{"EightBitSmoothReduced", 8, 1.0 / 12, 1, 1, -1},
                        ViewCase{"EightBitSmoothReducedWideDots", 8, 1.0 / 10, 0.5, 0.5, -1},
                        ViewCase{"EightBitSmoothBarelyReduced", 8, 0.5, 0.99, 1, -1},
                        ViewCase{"EightBitSmoothReducedOnePlate", 8, 1.0 / 12, 1, 1, 2},
                        ViewCase{"EightBitSmoothReducedExtraInkAlone", 8, 1.0 / 12, 1, 1, 4}),
        testing::ValuesIn(kEveryVectorLevel)),
    [](const auto& info) {
        return AtLevelName(std::get<0>(info.param).name, std::get<1>(info.param));
    });

struct FlatCase {
    const char* name;
    double dReduction;
    bool bCyanAndBlack; // C and K on the same dots of a four-layer job; else one layer in grey
};

void PrintTo(const FlatCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckerboardFromAfar : public testing::TestWithParam<FlatCase> {};

// What the eye sees of a halftone from a distance: half the light, with no lattice or moire.
TEST_P(CheckerboardFromAfar, IsFlatHalfGrey) {
    const FlatCase& t = GetParam();
    // In the one-layer job only layer 0 exists, so that layer carries the checkerboard.
    const int nLayers = t.bCyanAndBlack ? 4 : 1;
    const InspectedJob job = PatternJob(1, nLayers, 640, 640, [&](int l, int x, int y) {
        return (l == 0 || l == 3) && (x + y) % 2 == 0;
    });
    PlateSet plates(nLayers);
    plates.SetGrey(!t.bCyanAndBlack); // the one layer as black ink
    ViewRenderer renderer(job);
    renderer.SetInkLevels(std::make_shared<InkLevels>(*InkLevels::Build(job, {})));
    if (auto light = LightLevels::Build(job, DotShader(plates, 1), {}))
        renderer.SetLightLevels(std::make_shared<LightLevels>(std::move(*light)));
    ViewGeometry view;
    // The zoom is the reduction's inverse: 8 to 1 is 1/8 pixel per dot.
    view.dPixelsPerDotX = view.dPixelsPerDotY = 1.0 / t.dReduction;
    // A fractional origin puts pixel edges between dot edges.
    view.dOriginX = 3.3;
    view.dOriginY = 1.7;
    // The picture stays inside the job: at 8 to 1, 636 / 8 = 79 pixels cover dots 3.3 to 635.3,
    // short of 640.
    const int nSide = static_cast<int>((640 - 4) / t.dReduction);
    const cv::Mat image = Render(renderer, view, plates, nSide, nSide);
    EXPECT_FALSE(renderer.LastWasApproximate());
    for (int y = 0; y < nSide; ++y)
        for (int x = 0; x < nSide; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(Channel(At(image, x, y), c), 127.5, 2.0) << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(Reductions, CheckerboardFromAfar,
                         testing::Values(FlatCase{"BlackEightToOne", 8, false},
                                         FlatCase{"BlackNineAndAHalf", 9.5, false},
                                         FlatCase{"BlackSixteenToOne", 16, false},
                                         FlatCase{"BlackThirtyThree", 33.3, false},
                                         FlatCase{"CyanAndBlackEightToOne", 8, true},
                                         FlatCase{"CyanAndBlackTwelve", 12.25, true},
                                         FlatCase{"CyanAndBlackTwentyFour", 24, true}),
                         [](const testing::TestParamInfo<FlatCase>& info) {
                             return info.param.name;
                         });

TEST(ViewRenderer, AveragedInksStandInUntilTheLightLevelsMatchThePlates) {
    const InspectedJob job = PatternJob(
        1, 4, 256, 256, [](int l, int x, int y) { return (l == 0 || l == 3) && (x + y) % 2 == 0; });
    PlateSet plates(4);
    ViewRenderer renderer(job);
    renderer.SetInkLevels(std::make_shared<InkLevels>(*InkLevels::Build(job, {})));
    PlateSet other(4);
    // The light levels are built with plate 1 off while the frame shows all four plates, so they
    // do not match.
    other.SetEnabled(1, false);
    renderer.SetLightLevels(
        std::make_shared<LightLevels>(*LightLevels::Build(job, DotShader(other, 1), {})));
    ViewGeometry view;
    view.dPixelsPerDotX = view.dPixelsPerDotY = 1.0 / 8;
    // Eight dots per pixel over a 256-dot job: 16 pixels cover it.
    const cv::Mat rough = Render(renderer, view, plates, 16, 16);
    EXPECT_TRUE(renderer.LastWasApproximate());
    EXPECT_LT(Channel(At(rough, 5, 5), 0), 100); // half cyan under half black: too dark

    renderer.SetLightLevels(
        std::make_shared<LightLevels>(*LightLevels::Build(job, DotShader(plates, 1), {})));
    const cv::Mat fine = Render(renderer, view, plates, 16, 16);
    EXPECT_FALSE(renderer.LastWasApproximate());
    // Once the levels match, the pixel is the true half grey.
    EXPECT_NEAR(Channel(At(fine, 5, 5), 0), 127.5, 1.0);
}

// One zoom, window and limit at which the marks are checked against readouts.
struct OverlayCase {
    const char* name;
    double dZoom;
    int nWindow;
    int nLimit;
};

void PrintTo(const OverlayCase& c, std::ostream* os) {
    *os << c.name;
}

class TotalInkMarks : public AtEveryVectorLevel<OverlayCase> {};

// Exactly the dots whose window total is above the limit are marked.
TEST_P(TotalInkMarks, CoverTheDotsAboveTheLimit) {
    const OverlayCase& t = TestCase();
    const InspectedJob job = RandomJob(8, 4, 60, 50, 23);
    PlateSet plates(4);
    // With plate 2 off, the readout below totals layers 0, 1 and 3 only.
    plates.SetEnabled(2, false);
    ViewRenderer renderer(job);
    ViewGeometry view;
    view.dPixelsPerDotX = view.dPixelsPerDotY = t.dZoom;
    // A negative x origin leaves some pixels off the job; a readout there gives nothing and the
    // pixel must stay unmarked.
    view.dOriginX = -1.5;
    view.dOriginY = 2.25;
    const int nW = 70, nH = 50;
    OverlaySettings overlay;
    overlay.bEnabled = true;
    overlay.nWindow = t.nWindow;
    overlay.nLimitPercent = t.nLimit;
    const cv::Mat plain = Render(renderer, view, plates, nW, nH);
    const cv::Mat marked = Render(renderer, view, plates, nW, nH, overlay);
    int nMarked = 0;
    for (int py = 0; py < nH; ++py)
        for (int px = 0; px < nW; ++px) {
            const double x = view.dOriginX + (px + 0.5) / t.dZoom;
            const double y = view.dOriginY + (py + 0.5) / t.dZoom;
            const std::optional<Readout> r = ReadAt(job, x, y, t.nWindow, {0, 1, 3});
            // The small margin keeps a total that equals the limit, give or take rounding, from
            // counting as over.
            const bool bOver = r && r->dTotalInkPercent > t.nLimit + 1e-9;
            nMarked += bOver;
            // A pixel changes between the plain and the marked frame exactly when its total is
            // over the limit.
            ASSERT_EQ(At(plain, px, py) != At(marked, px, py), bOver) << px << ", " << py;
        }
    // At least one mark, so the check above is not passed by a frame with none.
    EXPECT_GT(nMarked, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TotalInkMarks,
    testing::Combine(testing::Values(OverlayCase{"OneToOneSingleDots", 1, 1, 180},
                                     OverlayCase{"OneToOneWindow11", 1, 11, 149},
                                     OverlayCase{"MagnifiedWindow5", 3.5, 5, 160},
                                     OverlayCase{"EightTimesWindow3", 8, 3, 170}),
                     testing::ValuesIn(kEveryVectorLevel)),
    [](const auto& info) {
        return AtLevelName(std::get<0>(info.param).name, std::get<1>(info.param));
    });

// Reduced views mark the pixels whose total is over the limit, row by row, whether the rows
// around them mark anything or not: two spots of heavy ink on light ink, one on the last dot (or
// texel) a view shows. Below two dots per pixel from the dots under the pixel centres, from two
// dots per pixel from the texels of the ink levels under them.
TEST(ViewRenderer, ReducedViewsMarkTheRowsOverTheLimitAndOnlyThose) {
    const InspectedJob job = PatternJob(1, 4, 96, 64, [](int l, int x, int y) {
        // In the heavy blocks all four layers are inked whatever l is, 400%; elsewhere only layers
        // 0 and 1 make a checkerboard, at most 200%. The second block takes the job's last four
        // columns, 92 to 95.
        const bool bHeavy =
            (x >= 40 && x < 44 && y >= 8 && y < 16) || (x >= 92 && y >= 36 && y < 44);
        return bHeavy || (l < 2 && (x + y) % 2 == 0);
    });
    const std::shared_ptr<const InkLevels> ink =
        std::make_shared<InkLevels>(*InkLevels::Build(job, {}));
    const PlateSet plates(4);
    OverlaySettings overlay;
    overlay.bEnabled = true;
    overlay.nLimitPercent = 300;
    // At 1/1.5 the last pixel's centre falls on dot 92, at 1/4 on no dot (past the last texel).
    for (const double dZoom : {1 / 1.5, 1 / 4.0}) {
        ViewRenderer renderer(job);
        renderer.SetInkLevels(ink);
        ViewGeometry view;
        view.dPixelsPerDotX = view.dPixelsPerDotY = dZoom;
        // At 1/4 the origin -2 puts the first pixel's centre at dot 0.
        view.dOriginX = dZoom > 0.5 ? 33.25 : -2;
        view.dOriginY = 0.5;
        const int nW = 40, nH = 40;
        const cv::Mat plain = Render(renderer, view, plates, nW, nH);
        const cv::Mat marked = Render(renderer, view, plates, nW, nH, overlay);
        int nMarkedRows = 0, nPlainRows = 0;
        for (int py = 0; py < nH; ++py) {
            bool bRowMarked = false;
            const int y = DotAtPixelCentre(view.dOriginY, dZoom, py, job.Height());
            for (int px = 0; px < nW; ++px) {
                const int x = DotAtPixelCentre(view.dOriginX, dZoom, px, job.Width());
                bool bOver = false;
                // Under two dots per pixel the mark follows the single dot under the centre, read
                // with a window of 1.
                if (x >= 0 && y >= 0 && dZoom > 0.5) {
                    bOver = ReadAt(job, x + 0.5, y + 0.5, 1)->dTotalInkPercent > 300;
                } else if (x >= 0 && y >= 0) {
                    // From two dots per pixel the mark follows the level-2 texel under the centre,
                    // which covers 4 by 4 dots, hence the shifts by 2.
                    int nSum = 0;
                    for (int l = 0; l < 4; ++l)
                        nSum += ink->Level(l, 2).at<std::uint8_t>(y >> 2, x >> 2);
                    // Over 300% of a full 255 means a texel sum above 765; four full texels sum to
                    // 1020.
                    bOver = nSum * 100 > 300 * 255;
                }
                bRowMarked |= bOver;
                ASSERT_EQ(At(plain, px, py) != At(marked, px, py), bOver)
                    << "zoom " << dZoom << " pixel " << px << ", " << py;
            }
            (bRowMarked ? nMarkedRows : nPlainRows)++;
        }
        EXPECT_GT(nMarkedRows, 0) << dZoom;
        EXPECT_GT(nPlainRows, 0) << dZoom;
    }
}

// One kind of pan: a depth, a zoom range, the overlay on or off, and a pixel format.
struct PanCase {
    const char* name;
    unsigned nColorBit;
    double dMinZoom, dMaxZoom; // device pixels per dot, drawn log-uniformly
    bool bOverlay;
    PixelFormat format;
};

void PrintTo(const PanCase& c, std::ostream* os) {
    *os << c.name;
}

class PannedFrames : public testing::TestWithParam<PanCase> {};

// A picture shifted and completed after a move by whole pixels is the picture drawn afresh:
// seeded random pans, with now and then a zoom (drawn whole) or no move at all.
TEST_P(PannedFrames, EqualFramesDrawnFromScratch) {
    const PanCase& t = GetParam();
    const InspectedJob job = RandomJob(t.nColorBit, 4, 211, 157, 7 + t.nColorBit);
    PlateSet plates(4);
    plates.SetEnabled(1, false);
    ViewRenderer panned(job);
    // Set up the same as the panned renderer, this one draws every frame from scratch for
    // comparison.
    ViewRenderer fresh(job);
    for (ViewRenderer* pRenderer : {&panned, &fresh}) {
        pRenderer->SetBackground(kBackground);
        pRenderer->SetInkLevels(std::make_shared<InkLevels>(*InkLevels::Build(job, {})));
        if (auto light = LightLevels::Build(job, DotShader(plates, job.nColorBit), {}))
            pRenderer->SetLightLevels(std::make_shared<LightLevels>(std::move(*light)));
    }
    OverlaySettings overlay;
    overlay.bEnabled = t.bOverlay;
    overlay.nWindow = 5;
    overlay.nLimitPercent = 150;
    constexpr int kW = 45, kH = 31;
    const int nBpp = t.format == PixelFormat::Rgb32 ? 4 : 3;
    // Five bytes of padding a row, so a stride wider than the row is exercised.
    const std::ptrdiff_t nStride = kW * nBpp + 5;
    // The kept buffer lasts across Pan calls; each pan works on what it already holds.
    std::vector<std::uint8_t> kept(static_cast<std::size_t>(nStride) * kH, 0);
    std::vector<std::uint8_t> scratch(kept.size(), 0);
    const RenderTarget keptTarget{kept.data(), kW, kH, nStride, t.format};
    const RenderTarget scratchTarget{scratch.data(), kW, kH, nStride, t.format};

    cv::RNG rng(static_cast<std::uint64_t>(t.dMinZoom * 977 + t.nColorBit));
    const auto randomZoom = [&] {
        return std::exp(rng.uniform(std::log(t.dMinZoom), std::log(t.dMaxZoom)));
    };
    ViewGeometry view;
    view.dPixelsPerDotX = view.dPixelsPerDotY = randomZoom();
    view.dOriginX = rng.uniform(-0.2, 0.8) * job.Width();
    view.dOriginY = rng.uniform(-0.2, 0.8) * job.Height();
    int nShifted = 0;
    for (int n = 0; n < 40; ++n) {
        // Kinds 0 to 7: 0 changes the zoom, 1 leaves the view as it is, and 2 to 7 pan.
        const int nKind = rng.uniform(0, 8);
        if (nKind == 0) {
            view.dPixelsPerDotX = view.dPixelsPerDotY = randomZoom();
        } else if (nKind > 1) {
            // As the window pans: the origin moves by whole device pixels, at times beyond the
            // picture's size.
            view.dOriginX -= rng.uniform(-kW - 3, kW + 4) / view.dPixelsPerDotX;
            view.dOriginY -= rng.uniform(-kH - 3, kH + 4) / view.dPixelsPerDotY;
        }
        ASSERT_TRUE(panned.Pan(view, plates, overlay, keptTarget));
        nShifted += panned.LastWasShifted();
        ASSERT_TRUE(fresh.Render(view, plates, overlay, scratchTarget));
        for (int y = 0; y < kH; ++y)
            ASSERT_EQ(0, std::memcmp(kept.data() + y * nStride, scratch.data() + y * nStride,
                                     static_cast<std::size_t>(kW * nBpp)))
                << "step " << n << " row " << y << " zoom " << view.dPixelsPerDotX;
    }
    // More than 10 of the 40 steps must have reused shifted pixels, or panning was never tested.
    EXPECT_GT(nShifted, 10);

    // The same view again draws nothing; anything that changes the picture draws it whole:
    // new levels, other plates.
    ASSERT_TRUE(panned.Pan(view, plates, overlay, keptTarget));
    EXPECT_TRUE(panned.LastWasShifted());
    // Fresh ink levels, even built from the same job, force a whole draw.
    panned.SetInkLevels(std::make_shared<InkLevels>(*InkLevels::Build(job, {})));
    ASSERT_TRUE(panned.Pan(view, plates, overlay, keptTarget));
    EXPECT_FALSE(panned.LastWasShifted());
    // Turning plate 1 back on changes the picture, so it too forces a whole draw.
    plates.SetEnabled(1, true);
    ASSERT_TRUE(panned.Pan(view, plates, overlay, keptTarget));
    EXPECT_FALSE(panned.LastWasShifted());
}

INSTANTIATE_TEST_SUITE_P(
    Moves, PannedFrames,
    testing::Values(PanCase{"OneBitMagnified", 1, 1, 12, true, PixelFormat::Rgb32},
                    PanCase{"EightBitMagnifiedRgb24", 8, 1, 32, false, PixelFormat::Rgb24},
                    PanCase{"OneBitReduced", 1, 1.0 / 12, 0.9, true, PixelFormat::Rgb32},
                    PanCase{"FourBitAroundOneToOne", 4, 0.4, 2.5, true, PixelFormat::Rgb32}),
    [](const testing::TestParamInfo<PanCase>& info) { return info.param.name; });

TEST(ViewRenderer, DrawsAGridOnDotBoundariesFromEightPixelsPerDot) {
    // A blank one-layer job: every dot is white.
    const InspectedJob job = PatternJob(1, 1, 10, 10, [](int, int, int) { return false; });
    ViewRenderer renderer(job);
    ViewGeometry view;
    view.dPixelsPerDotX = view.dPixelsPerDotY = 8;
    const cv::Mat grid = Render(renderer, view, PlateSet(1), 40, 40);
    const std::uint32_t kWhite = 0xffffffffu;
    EXPECT_NE(At(grid, 3, 0), kWhite);  // top edge of the first row of dots
    EXPECT_NE(At(grid, 16, 5), kWhite); // left edge of the third column
    EXPECT_EQ(At(grid, 3, 5), kWhite);  // inside a dot
    // Just under 8 pixels per dot no grid is drawn, so every pixel stays white.
    view.dPixelsPerDotX = view.dPixelsPerDotY = 7.9;
    const cv::Mat none = Render(renderer, view, PlateSet(1), 40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(At(none, x, y), kWhite);
}

TEST(ViewRenderer, WritesRgb24RowsWithTheirStrideAndRefusesBadTargets) {
    const InspectedJob job = RandomJob(2, 4, 30, 20, 4);
    ViewRenderer renderer(job);
    ViewGeometry view;
    view.dPixelsPerDotX = view.dPixelsPerDotY = 2.5;
    // The Rgb32 frame is the reference for the Rgb24 bytes.
    const cv::Mat words = Render(renderer, view, PlateSet(4), 21, 13);
    // The 70-byte stride exceeds 21 × 3 = 63 bytes, and the 0xab fill shows any write outside the
    // pixels.
    std::vector<std::uint8_t> bytes(13 * 70, 0xab);
    RenderTarget target{bytes.data(), 21, 13, 70, PixelFormat::Rgb24};
    ASSERT_TRUE(renderer.Render(view, PlateSet(4), {}, target));
    for (int y = 0; y < 13; ++y) {
        for (int x = 0; x < 21; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(bytes[y * 70 + 3 * x + c], Channel(At(words, x, y), c));
        for (int x = 63; x < 70; ++x)
            ASSERT_EQ(bytes[y * 70 + x], 0xab); // padding untouched
    }
    const std::vector<std::uint8_t> before = bytes;
    // A 62-byte stride is less than the 63 bytes a row needs, so the target is refused.
    target.nStride = 62;
    EXPECT_FALSE(renderer.Render(view, PlateSet(4), {}, target));
    target.nStride = 70;
    EXPECT_FALSE(renderer.Render(view, PlateSet(3), {}, target)); // plates of another job
    // A NaN zoom is refused as well.
    view.dPixelsPerDotX = std::nan("");
    EXPECT_FALSE(renderer.Render(view, PlateSet(4), {}, target));
    // Refused draws leave the buffer exactly as it was.
    EXPECT_EQ(bytes, before);
}

} // namespace
