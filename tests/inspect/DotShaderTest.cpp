/*
 * Checks the dot shader and the view renderer against the plain ways of getting the same colours.
 * At one dot per pixel, the renderer's picture of the four process plates must match, byte for
 * byte, CPrnFile's CmykToRgb composite of the layers taken in their roles' order. ShadeDot is
 * checked against hand-worked light for enabled, grey-solo and extra inks. ShadeRow on 1-bit rows
 * must equal ShadeDot applied to each dot at every vector level. PlateSet must refuse new colours
 * for process plates and report each change through its revision.
 */
#include "inspect/DotShader.h"
#include "inspect/ViewRenderer.h"
#include "prn/CPrnFile.h"
#include "tests/inspect/InspectJobs.h"
#include "tests/support/AtEveryVectorLevel.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The view at one dot per pixel over the whole job, as 0xffRRGGBB words.
cv::Mat RenderOneToOne(const InspectedJob& job, const PlateSet& plates) {
    // The target takes the Mat's own step as its stride, so the renderer writes each row where the
    // Mat reads it back.
    cv::Mat image(job.Height(), job.Width(), CV_8UC4);
    ViewRenderer renderer(job);
    const RenderTarget target{image.data, image.cols, image.rows,
                              static_cast<std::ptrdiff_t>(image.step), PixelFormat::Rgb32};
    EXPECT_TRUE(renderer.Render(ViewGeometry{}, plates, OverlaySettings{}, target));
    return image;
}

// One depth and one ink order text, which must parse; name becomes the test's name.
struct CompositeCase {
    const char* name;
    unsigned nColorBit;
    const char* order;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const CompositeCase& c, std::ostream* os) {
    *os << c.name;
}

class FourColourComposite : public testing::TestWithParam<CompositeCase> {};

// With the four process plates on, every pixel at one dot per pixel is the main composite's:
// CmykToRgb and merge on the layers taken in their roles' order.
TEST_P(FourColourComposite, EqualsTheMainCompositeByteForByte) {
    const CompositeCase& t = GetParam();
    // A 301 x 67 job of four layers, with a seed that differs for each depth.
    const InspectedJob job = RandomJob(t.nColorBit, 4, 301, 67, 7 + t.nColorBit);
    const InkOrder order = *InkOrder::Parse(t.order);
    std::vector<cv::Mat> byRole(4);
    // Each layer goes to its role's index, so CmykToRgb receives cyan, magenta, yellow and black
    // whatever the file's order; with "KCMY", layer 0 lands in the Black slot.
    for (InkRole role : {InkRole::Cyan, InkRole::Magenta, InkRole::Yellow, InkRole::Black})
        byRole[static_cast<std::size_t>(role)] = job.layers[order.LayerOf(role)];
    std::vector<cv::Mat> planes;
    ASSERT_TRUE(CPrnFile().CmykToRgb(byRole, planes));
    cv::Mat composite;
    // The planes merge into one three-channel Mat, read below as B, G, R.
    cv::merge(planes, composite);

    const cv::Mat image = RenderOneToOne(job, PlateSet(4, order));
    for (int y = 0; y < job.Height(); ++y)
        for (int x = 0; x < job.Width(); ++x) {
            const cv::Vec3b bgr = composite.at<cv::Vec3b>(y, x);
            const cv::Vec4b pixel = image.at<cv::Vec4b>(y, x); // B, G, R, A in memory
            // Only the colour bytes are compared; the renderer's alpha byte is left out.
            ASSERT_EQ(cv::Vec3b(pixel[0], pixel[1], pixel[2]), bgr) << "at " << x << ", " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Depths, FourColourComposite,
    testing::Values(CompositeCase{"OneBit", 1, "CMYK"}, CompositeCase{"TwoBits", 2, "CMYK"},
                    CompositeCase{"FourBits", 4, "CMYK"}, CompositeCase{"EightBits", 8, "CMYK"},
                    CompositeCase{"OneBitBlackFirst", 1, "KCMY"},
                    CompositeCase{"FourBitsBlackCyanYellowMagenta", 4, "KCYM"},
                    CompositeCase{"EightBitsBlackFirst", 8, "KCMY"}),
    [](const testing::TestParamInfo<CompositeCase>& info) { return info.param.name; });

// Expected holds the light left after the enabled inks; codes are raw codes at nColorBit, not
// stored dot values.
struct LightCase {
    const char* name;
    unsigned nColorBit;
    int nLayers;
    std::vector<int> enabled;    // the plates on; the others off
    bool bGreySolo;              // show enabled[0] alone as grey
    std::vector<unsigned> codes; // per layer
    Rgb8 expected;
};

void PrintTo(const LightCase& c, std::ostream* os) {
    *os << c.name;
}

class SubtractiveLight : public testing::TestWithParam<LightCase> {};

TEST_P(SubtractiveLight, IsTheProductOfTheEnabledInks) {
    const LightCase& t = GetParam();
    // Plates listed in enabled are on and every other plate is off; an empty list turns all of
    // them off.
    PlateSet plates(t.nLayers);
    for (int i = 0; i < t.nLayers; ++i)
        plates.SetEnabled(i, std::find(t.enabled.begin(), t.enabled.end(), i) != t.enabled.end());
    // Solo and grey take the first enabled plate, so every case with bGreySolo lists at least one.
    if (t.bGreySolo) {
        plates.SetSolo(t.enabled[0]);
        plates.SetGrey(true);
    }
    const DotShader shader(plates, t.nColorBit);
    std::vector<std::uint8_t> values;
    // Values follow the order of shader.Plates(), while codes are indexed by layer, so each
    // plate's code is fetched through its layer number and turned into the value the reader
    // stores.
    for (int p : shader.Plates())
        values.push_back(
            DotCodes::ReadBackValue(t.nColorBit, t.codes[static_cast<std::size_t>(p)]));
    const std::uint32_t light = shader.ShadeDot(values.data());
    EXPECT_EQ(light, DotShader::Pack(t.expected.r, t.expected.g, t.expected.b))
        << std::hex << light;
}

// Worked figures: half cyan (128 of 255) leaves 255 * 127 / 255 = 127 red; 2-bit code 1 of 3
// leaves 255 * 2 / 3 = 170 green; grey 4-bit code 8 of 15 leaves 255 * 7 / 15 = 119; cyan over the
// 255, 128, 0 orange keeps only its green, 128.
INSTANTIATE_TEST_SUITE_P(
    Inks, SubtractiveLight,
    testing::Values(
        LightCase{
            "FourBitFullCyanAloneIsPureCyan", 4, 4, {0}, false, {15, 15, 15, 15}, {0, 255, 255}},
        LightCase{"CyanAndBlackOnOneDotAreBlack", 1, 4, {0, 3}, false, {1, 0, 0, 1}, {0, 0, 0}},
        LightCase{"MagentaAndYellowMakeRed", 8, 4, {1, 2}, false, {0, 255, 255, 0}, {255, 0, 0}},
        LightCase{"HalfCyanKeepsHalfTheRed", 8, 4, {0}, false, {128, 0, 0, 0}, {127, 255, 255}},
        LightCase{"TwoBitThirdOfMagenta", 2, 4, {1}, false, {0, 1, 0, 0}, {255, 170, 255}},
        LightCase{"NoPlatesIsWhite", 8, 4, {}, false, {255, 255, 255, 255}, {255, 255, 255}},
        LightCase{"GreyBlackFourBitCodeEight", 4, 4, {3}, true, {0, 0, 0, 8}, {119, 119, 119}},
        LightCase{"GreyCyanFullIsBlack", 8, 4, {0}, true, {255, 0, 0, 0}, {0, 0, 0}},
        LightCase{
            "ExtraInkTakesItsDefaultColour", 8, 5, {4}, false, {0, 0, 0, 0, 255}, {255, 128, 0}},
        LightCase{"CyanOverExtraOrange", 1, 5, {0, 4}, false, {1, 0, 0, 0, 1}, {0, 128, 0}}),
    [](const testing::TestParamInfo<LightCase>& info) { return info.param.name; });

// A row shaded at once is every dot shaded alone, for 1-bit rows of one to five visible plates
// (up to four go 32 dots at a time from the AVX2 level on) holding any byte, each taken as the
// code it is nearest, at lengths that leave every tail, from an offset into the row, at every
// vector level.
class OneBitDotShader : public AtVectorLevel {};

TEST_P(OneBitDotShader, RowsEqualTheirDotsShadedOneByOne) {
    // A fixed seed makes every run draw the same bytes, so a failure can be reproduced.
    std::mt19937 rng(20240611);
    for (int nVisible = 1; nVisible <= 5; ++nVisible)
        for (const int n : {1, 31, 32, 33, 95, 200}) {
            InspectedJob job;
            job.nColorBit = 1;
            for (int l = 0; l < 6; ++l) {
                // Six layers, one more than the most ever visible, each two rows of n + 3 dots, so
                // that row 1 read from offset 3 sits away from the start of the data.
                cv::Mat layer(2, n + 3, CV_8UC1);
                for (int x = 0; x < layer.cols * 2; ++x)
                    layer.data[x] =
                        static_cast<std::uint8_t>(rng() % 2 ? rng() % 256 : 255 * (rng() % 2));
                job.layers.push_back(layer);
            }
            PlateSet plates(6);
            // Plates from nVisible up are switched off, which leaves plates 0 to nVisible - 1
            // visible.
            for (int l = nVisible; l < 6; ++l)
                plates.SetEnabled(l, false);
            const DotShader shader(plates, 1);
            // The extra word past n keeps its 0xdeadbeef only if ShadeRow stops at n dots.
            std::vector<std::uint32_t> row(static_cast<std::size_t>(n) + 1, 0xdeadbeef);
            shader.ShadeRow(job, 1, 3, n, row.data());
            for (int x = 0; x < n; ++x) {
                std::uint8_t values[PlateSet::kMaxPlates];
                for (std::size_t i = 0; i < shader.Plates().size(); ++i)
                    values[i] = DotCodes::ReadBackValue(
                        1, DotCodes::CodeOfDot(
                               1, job.layers[static_cast<std::size_t>(shader.Plates()[i])]
                                      .at<std::uint8_t>(1, 3 + x)));
                ASSERT_EQ(row[static_cast<std::size_t>(x)], shader.ShadeDot(values))
                    << nVisible << " plates, " << n << " dots, dot " << x;
            }
            EXPECT_EQ(row.back(), 0xdeadbeef) << "wrote past the row";
        }
}

INSTANTIATE_TEST_SUITE_P(Levels, OneBitDotShader, testing::ValuesIn(kEveryVectorLevel),
                         VectorLevelParamName);

// Layer 2 is yellow under the default order, so its colour stays 255, 255, 0 and the change is
// refused; layer 5 is an extra ink, so it takes the new colour and bumps the revision.
TEST(PlateSet, OnlyExtraInksTakeAnotherColourAndEveryChangeIsSeen) {
    PlateSet plates(6);
    EXPECT_FALSE(plates.SetExtraColour(2, {1, 2, 3}));
    EXPECT_EQ(plates.Colour(2), (Rgb8{255, 255, 0}));
    const std::uint64_t nBefore = plates.Revision();
    EXPECT_TRUE(plates.SetExtraColour(5, {1, 2, 3}));
    EXPECT_EQ(plates.Colour(5), (Rgb8{1, 2, 3}));
    EXPECT_NE(plates.Revision(), nBefore);
    EXPECT_NE(PlateSet::DefaultExtraColour(4), PlateSet::DefaultExtraColour(5));
    // After reordering to KCMY, plate 0 is named and coloured as black.
    plates.SetOrder(*InkOrder::Parse("KCMY"));
    EXPECT_EQ(plates.Name(0), "Black");
    EXPECT_EQ(plates.Colour(0), (Rgb8{0, 0, 0}));
}

} // namespace
