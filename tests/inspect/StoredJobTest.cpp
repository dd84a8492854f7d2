// A job read from its file is drawn, read and measured as the same job decoded: its overview
// levels counted from the stored bits (or summed from decoded bands) equal those built from the
// decoded layers texel for texel, for every shading and at every vector level; its frames equal
// the decoded job's byte for byte; readout and selection figures agree; and a quick frame with
// no levels yet shows the dot under each pixel centre.
#include "inspect/Readout.h"
#include "inspect/SelectionStats.h"
#include "inspect/StoredLevels.h"
#include "inspect/ViewRenderer.h"
#include "tests/inspect/InspectJobs.h"
#include "tests/inspect/StoredJobFiles.h"
#include "tests/support/AtEveryVectorLevel.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One shading under which the overview levels built from the stored file are compared with those
// built from the decoded layers.
struct LevelCase {
    const char* pszName;
    unsigned nBits;
    int nLayers, nWidth, nHeight;
    int nFirstLevel;                       // the first level both kinds are built from
    std::function<void(PlateSet&)> plates; // the shading of the light levels
};

// One-bit cases start their levels at 3 or 4; the deeper cases start at 1 or 2.
const LevelCase kLevelCases[] = {
    {"one_bit_process_colours", 1, 4, 203, 77, 3, [](PlateSet&) {}},
    {"one_bit_black_first", 1, 4, 130, 64, 3,
     [](PlateSet& p) { p.SetOrder(*InkOrder::Parse("KCMY")); }},
    {"one_bit_cyan_off", 1, 4, 97, 45, 4, [](PlateSet& p) { p.SetEnabled(0, false); }},
    {"one_bit_extra_inks", 1, 6, 91, 50, 3,
     [](PlateSet& p) {
         // Layer 5 of the six gets its own colour.
         p.SetExtraColour(5, Rgb8{255, 120, 0});
     }},
    {"one_bit_eight_layers", 1, 8, 64, 33, 3, [](PlateSet&) {}},
    // Rows of many vectors and a tail, and rows wide enough to be counted in two halves.
    {"one_bit_wide_rows", 1, 4, 1301, 40, 3, [](PlateSet&) {}},
    {"one_bit_two_halves", 1, 3, 70001, 19, 4, [](PlateSet&) {}},
    {"one_bit_two_layers", 1, 2, 81, 40, 3, [](PlateSet&) {}},
    {"one_bit_no_plates", 1, 3, 40, 40, 3,
     [](PlateSet& p) {
         // Every plate off, so the light levels are built with nothing shown.
         for (int n = 0; n < 3; ++n)
             p.SetEnabled(n, false);
     }},
    {"two_bits_from_bands", 2, 4, 77, 61, 1, [](PlateSet&) {}},
    {"four_bits_from_bands", 4, 3, 50, 31, 2, [](PlateSet&) {}},
    {"eight_bits_from_bands", 8, 5, 45, 47, 1, [](PlateSet& p) { p.SetGrey(true); }},
};

// Lets gtest name a failing case by its name instead of dumping its bytes.
void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.pszName;
}

// Each case runs once at every vector level; TestCase() gives the case, and the scratch directory
// holds the job file.
class StoredLevelsTest : public AtEveryVectorLevel<LevelCase> {
protected:
    ScratchDir m_dir{"tintarium-stored"};
};

TEST_P(StoredLevelsTest, EqualTheLevelsOfTheDecodedLayers) {
    const LevelCase& c = TestCase();
    // The fixed seed gives the same dots on every run.
    const InspectedJob decoded = RandomJob(c.nBits, c.nLayers, c.nWidth, c.nHeight, 19);
    const std::string sPath = m_dir.File("job.prn");
    WriteJobFile(decoded, sPath);
    const InspectedJob stored = StoredJob(sPath);
    PlateSet plates(c.nLayers);
    c.plates(plates);
    const DotShader shader(plates, c.nBits);

    OverviewPlan plan = OverviewPlan::For(c.nWidth, c.nHeight, c.nLayers);
    plan.nInkFirstLevel = c.nFirstLevel;
    // With a single layer the light levels start at level 0 while the ink levels keep the case's
    // first level.
    plan.nLightFirstLevel = c.nLayers == 1 ? 0 : c.nFirstLevel;
    const std::optional<StoredOverview> built =
        BuildStoredLevels(*stored.stored, plan, true, &shader, {});
    // Both kinds of level must come back, or there is nothing to compare.
    ASSERT_TRUE(built && built->ink && built->light);

    const std::optional<InkLevels> ink = InkLevels::Build(decoded, {});
    ASSERT_TRUE(ink);
    for (int l = 0; l < c.nLayers; ++l)
        for (int k = c.nFirstLevel; k <= plan.nLevels; ++k) {
            const cv::Mat& expected = ink->Level(l, k);
            // The built levels start at nFirstLevel, so level k is at index k - nFirstLevel: level
            // 3 of a case starting at 3 is index 0.
            const cv::Mat& got = (*built->ink)[static_cast<std::size_t>(l)]
                                              [static_cast<std::size_t>(k - c.nFirstLevel)];
            // An infinity norm of zero means no texel differs at all.
            ASSERT_EQ(cv::norm(expected, got, cv::NORM_INF), 0)
                << "ink layer " << l << " level " << k;
        }
    const std::optional<LightLevels> light = LightLevels::Build(decoded, shader, {});
    ASSERT_TRUE(light);
    // Light levels below either the case's first level or the decoded levels' own first level are
    // not compared.
    for (int k = std::max(c.nFirstLevel, light->FirstLevel()); k <= plan.nLevels; ++k)
        ASSERT_EQ(cv::norm(light->Level(k),
                           (*built->light)[static_cast<std::size_t>(k - c.nFirstLevel)],
                           cv::NORM_INF),
                  0)
            << "light level " << k;
}

// The test name joins the case's name and the vector level, so each pair is a test of its own.
INSTANTIATE_TEST_SUITE_P(Shadings, StoredLevelsTest, AtEveryLevel(kLevelCases),
                         [](const auto& info) {
                             return AtLevelName(std::get<0>(info.param).pszName,
                                                std::get<1>(info.param));
                         });

// 0xffRRGGBB words, one per pixel.
cv::Mat Render(ViewRenderer& renderer, const ViewGeometry& view, const PlateSet& plates,
               const OverlaySettings& overlay, int nWidth = 160, int nHeight = 120) {
    // The image starts zeroed; the target points at its buffer with the matrix's own step as the
    // stride.
    cv::Mat image(nHeight, nWidth, CV_32SC1, cv::Scalar(0));
    const RenderTarget target{image.data, nWidth, nHeight, static_cast<std::ptrdiff_t>(image.step),
                              PixelFormat::Rgb32};
    // A failed draw is recorded, but the image is still returned.
    EXPECT_TRUE(renderer.Render(view, plates, overlay, target));
    return image;
}

// One zoom at which a frame drawn from the file is compared with the decoded job's frame.
struct FrameCase {
    const char* pszName;
    unsigned nBits;
    double dZoom; // pixels per dot
};

// Zooms run from 0.21 to 8 pixels per dot, reduced, one to one and magnified.
const FrameCase kFrameCases[] = {
    {"one_bit_reduced", 1, 0.3}, {"one_bit_at_fit", 1, 0.21},    {"one_bit_one_to_one", 1, 1},
    {"one_bit_magnified", 1, 8}, {"four_bits_reduced", 4, 0.45}, {"eight_bits_one_to_one", 8, 1},
};

class StoredFramesTest : public testing::TestWithParam<FrameCase> {
protected:
    ScratchDir m_dir{"tintarium-stored"};
};

TEST_P(StoredFramesTest, EqualTheDecodedJobsFramesWithTheOverlay) {
    const FrameCase& c = GetParam();
    const InspectedJob decoded = RandomJob(c.nBits, 4, 700, 500, 23);
    const std::string sPath = m_dir.File("job.prn");
    WriteJobFile(decoded, sPath);
    const InspectedJob stored = StoredJob(sPath);
    const PlateSet plates(4);
    OverlaySettings overlay;
    overlay.bEnabled = true;
    // The overlay is on, so its marks are part of both frames compared.
    overlay.nLimitPercent = 200;
    overlay.nWindow = 5;
    // The x origin falls halfway across a dot.
    const ViewGeometry view{37.5, 21, c.dZoom, c.dZoom};
    ViewRenderer fromLayers(decoded);
    ViewRenderer fromFile(stored);
    // Each renderer gets levels built from its own job, so the stored job's levels come from the
    // file.
    for (const auto* pJob : {&decoded, &stored}) {
        ViewRenderer& renderer = pJob == &decoded ? fromLayers : fromFile;
        renderer.SetInkLevels(std::make_shared<InkLevels>(*InkLevels::Build(*pJob, {})));
        renderer.SetLightLevels(std::make_shared<LightLevels>(
            *LightLevels::Build(*pJob, DotShader(plates, c.nBits), {})));
    }
    const cv::Mat expected = Render(fromLayers, view, plates, overlay);
    const cv::Mat got = Render(fromFile, view, plates, overlay);
    EXPECT_EQ(cv::norm(expected, got, cv::NORM_INF), 0);
    // With levels that match the plates, the file's frame is not marked approximate.
    EXPECT_FALSE(fromFile.LastWasApproximate());
}

INSTANTIATE_TEST_SUITE_P(Zooms, StoredFramesTest, testing::ValuesIn(kFrameCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

class StoredJobTest : public testing::Test {
protected:
    ScratchDir m_dir{"tintarium-stored"};
};

TEST_F(StoredJobTest, AQuickFrameWithoutLevelsShowsTheDotUnderEachPixelCentre) {
    const InspectedJob decoded = RandomJob(1, 4, 900, 600, 29);
    const std::string sPath = m_dir.File("job.prn");
    WriteJobFile(decoded, sPath);
    ViewRenderer renderer(StoredJob(sPath));
    // Quick mode with no levels set: the frame must fall back on the dots themselves.
    renderer.SetQuick(true);
    const PlateSet plates(4);
    // At 0.15 pixels per dot each pixel spans about 6.7 dots.
    const ViewGeometry view{0, 0, 0.15, 0.15};
    const cv::Mat got = Render(renderer, view, plates, {});
    // A quick frame is reported as approximate.
    EXPECT_TRUE(renderer.LastWasApproximate());
    const DotShader shader(plates, 1);
    for (int py = 0; py < got.rows; ++py)
        for (int px = 0; px < got.cols; ++px) {
            const int x = DotAtPixelCentre(view.dOriginX, view.dPixelsPerDotX, px, 900);
            const int y = DotAtPixelCentre(view.dOriginY, view.dPixelsPerDotY, py, 600);
            // Pixels whose centre falls on no dot of the job are skipped.
            if (x < 0 || y < 0) continue;
            // The expected colour is the shade of the four decoded dots under the pixel centre.
            std::uint8_t values[4];
            for (int l = 0; l < 4; ++l)
                values[l] = decoded.layers[static_cast<std::size_t>(l)].at<std::uint8_t>(y, x);
            ASSERT_EQ(static_cast<std::uint32_t>(got.at<std::int32_t>(py, px)),
                      shader.ShadeDot(values))
                << "pixel " << px << ", " << py;
        }
}

TEST_F(StoredJobTest, ReadoutAndSelectionFiguresEqualTheDecodedJobs) {
    // Two bits, five layers, so the figures cover more than the first four layers.
    const InspectedJob decoded = RandomJob(2, 5, 300, 260, 31);
    const std::string sPath = m_dir.File("job.prn");
    WriteJobFile(decoded, sPath);
    const InspectedJob stored = StoredJob(sPath);
    for (const auto& [x, y] :
         {std::pair{0.5, 0.5}, std::pair{299.9, 259.2}, std::pair{150.0, 77.0}}) {
        const std::optional<Readout> a = ReadAt(decoded, x, y, 11, {0, 2});
        const std::optional<Readout> b = ReadAt(stored, x, y, 11, {0, 2});
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->dTotalInkPercent, b->dTotalInkPercent);
        for (std::size_t l = 0; l < a->layers.size(); ++l) {
            EXPECT_EQ(a->layers[l].nCode, b->layers[l].nCode);
            EXPECT_EQ(a->layers[l].dMeanCode, b->layers[l].dMeanCode);
        }
    }
    // The second rectangle runs from row 200 to 400 of a 260-row job, so both paths must clip it
    // the same way.
    for (const DotRect rect : {DotRect{0, 0, 300, 260}, DotRect{120, 200, 90, 200}}) {
        const std::optional<SelectionStats> a = MeasureSelection(decoded, rect, 11, 150);
        const std::optional<SelectionStats> b = MeasureSelection(stored, rect, 11, 150);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->nDots, b->nDots);
        EXPECT_EQ(a->total.nAboveDots, b->total.nAboveDots);
        EXPECT_EQ(a->total.dMaxPercent, b->total.dMaxPercent);
        // With five layers a first-four figure must exist on both sides before it is compared.
        ASSERT_TRUE(a->firstFour && b->firstFour);
        EXPECT_EQ(a->firstFour->nAboveDots, b->firstFour->nAboveDots);
        for (std::size_t l = 0; l < a->layers.size(); ++l) {
            EXPECT_EQ(a->layers[l].nCodeSum, b->layers[l].nCodeSum);
            EXPECT_EQ(a->layers[l].nInkedDots, b->layers[l].nInkedDots);
        }
    }
}

TEST_F(StoredJobTest, ACancelledSelectionStopsWithoutFigures) {
    // A tall job, 3000 rows, so a measurement that ignored the flag would have real work to do.
    const InspectedJob decoded = RandomJob(1, 4, 200, 3000, 37);
    const std::string sPath = m_dir.File("job.prn");
    WriteJobFile(decoded, sPath);
    // The flag is already set before the call, so the measurement must stop and give no figures.
    std::atomic<bool> cancel{true};
    BuildControl control;
    control.pCancel = &cancel;
    std::string sError;
    EXPECT_FALSE(
        MeasureSelection(StoredJob(sPath), DotRect{0, 0, 200, 3000}, 1, 300, &sError, control));
}

// A B1 sheet at 2400 dpi keeps levels from 8 x 8 dots within the cap; under less memory the
// levels start coarser; with none to give they are refused.
TEST(StoredPlan, FitsTheLevelsToTheRoomThereIs) {
    const OverviewPlan b1 = OverviewPlan::ForStored(66142, 94488, 4, 1);
    EXPECT_TRUE(b1.bInk);
    EXPECT_EQ(b1.nInkFirstLevel, 3);
    EXPECT_LE(b1.Bytes(), kStoredOverviewBytes);
    // A cap of 100u << 20 bytes, 100 MiB, forces a coarser first level than the default cap.
    const OverviewPlan tight = OverviewPlan::ForStored(66142, 94488, 4, 1, 100u << 20);
    EXPECT_TRUE(tight.bInk);
    EXPECT_GT(tight.nInkFirstLevel, 3);
    EXPECT_LE(tight.Bytes(), 100u << 20);
    // With a cap of zero bytes no ink levels are planned at all.
    EXPECT_FALSE(OverviewPlan::ForStored(66142, 94488, 4, 1, 0).bInk);
    // A small job counts dot by dot from the first level.
    EXPECT_EQ(OverviewPlan::ForStored(12000, 9000, 4, 1).nInkFirstLevel, 1);
}

} // namespace
