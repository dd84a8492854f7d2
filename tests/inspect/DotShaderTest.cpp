#include "inspect/DotShader.h"
#include "inspect/ViewRenderer.h"
#include "prn/CPrnFile.h"
#include "tests/inspect/InspectJobs.h"

#include <gtest/gtest.h>

namespace {

// The view at one dot per pixel over the whole job, as 0xffRRGGBB words.
cv::Mat RenderOneToOne(const InspectedJob& job, const PlateSet& plates) {
    cv::Mat image(job.Height(), job.Width(), CV_8UC4);
    ViewRenderer renderer(job);
    const RenderTarget target{image.data, image.cols, image.rows,
                              static_cast<std::ptrdiff_t>(image.step), PixelFormat::Rgb32};
    EXPECT_TRUE(renderer.Render(ViewGeometry{}, plates, OverlaySettings{}, target));
    return image;
}

struct CompositeCase {
    const char* name;
    unsigned nColorBit;
    const char* order;
};

void PrintTo(const CompositeCase& c, std::ostream* os) {
    *os << c.name;
}

class FourColourComposite : public testing::TestWithParam<CompositeCase> {};

// With the four process plates on, every pixel at one dot per pixel is the main composite's:
// CmykToRgb and merge on the layers taken in their roles' order.
TEST_P(FourColourComposite, EqualsTheMainCompositeByteForByte) {
    const CompositeCase& t = GetParam();
    const InspectedJob job = RandomJob(t.nColorBit, 4, 301, 67, 7 + t.nColorBit);
    const InkOrder order = *InkOrder::Parse(t.order);
    std::vector<cv::Mat> byRole(4);
    for (InkRole role : {InkRole::Cyan, InkRole::Magenta, InkRole::Yellow, InkRole::Black})
        byRole[static_cast<std::size_t>(role)] = job.layers[order.LayerOf(role)];
    std::vector<cv::Mat> planes;
    ASSERT_TRUE(CPrnFile().CmykToRgb(byRole, planes));
    cv::Mat composite;
    cv::merge(planes, composite);

    const cv::Mat image = RenderOneToOne(job, PlateSet(4, order));
    for (int y = 0; y < job.Height(); ++y)
        for (int x = 0; x < job.Width(); ++x) {
            const cv::Vec3b bgr = composite.at<cv::Vec3b>(y, x);
            const cv::Vec4b pixel = image.at<cv::Vec4b>(y, x); // B, G, R, A in memory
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
    PlateSet plates(t.nLayers);
    for (int i = 0; i < t.nLayers; ++i)
        plates.SetEnabled(i, std::find(t.enabled.begin(), t.enabled.end(), i) != t.enabled.end());
    if (t.bGreySolo) {
        plates.SetSolo(t.enabled[0]);
        plates.SetGrey(true);
    }
    const DotShader shader(plates, t.nColorBit);
    std::vector<std::uint8_t> values;
    for (int p : shader.Plates())
        values.push_back(
            DotCodes::ReadBackValue(t.nColorBit, t.codes[static_cast<std::size_t>(p)]));
    const std::uint32_t light = shader.ShadeDot(values.data());
    EXPECT_EQ(light, DotShader::Pack(t.expected.r, t.expected.g, t.expected.b))
        << std::hex << light;
}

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

TEST(PlateSet, OnlyExtraInksTakeAnotherColourAndEveryChangeIsSeen) {
    PlateSet plates(6);
    EXPECT_FALSE(plates.SetExtraColour(2, {1, 2, 3}));
    EXPECT_EQ(plates.Colour(2), (Rgb8{255, 255, 0}));
    const std::uint64_t nBefore = plates.Revision();
    EXPECT_TRUE(plates.SetExtraColour(5, {1, 2, 3}));
    EXPECT_EQ(plates.Colour(5), (Rgb8{1, 2, 3}));
    EXPECT_NE(plates.Revision(), nBefore);
    EXPECT_NE(PlateSet::DefaultExtraColour(4), PlateSet::DefaultExtraColour(5));
    plates.SetOrder(*InkOrder::Parse("KCMY"));
    EXPECT_EQ(plates.Name(0), "Black");
    EXPECT_EQ(plates.Colour(0), (Rgb8{0, 0, 0}));
}

} // namespace
