#include "inspect/ProofReading.h"
#include "inspect/ViewRenderer.h"
#include "prn/DotCodes.h"
#include "tests/inspect/InspectJobs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

std::shared_ptr<const ProofTransform> DefaultProof(ProofIntent intent = ProofIntent::kRelative) {
    std::string sError;
    std::shared_ptr<const ProofTransform> transform =
        ProofTransform::Make(ProofSettings{"default", intent, true}, sError);
    EXPECT_TRUE(transform) << sError;
    return transform;
}

// 0xffRRGGBB words, one per pixel.
cv::Mat Render(ViewRenderer& renderer, const ViewGeometry& view, const PlateSet& plates, int nWidth,
               int nHeight) {
    cv::Mat image(nHeight, nWidth, CV_32SC1, cv::Scalar(0));
    const RenderTarget target{image.data, nWidth, nHeight, static_cast<std::ptrdiff_t>(image.step),
                              PixelFormat::Rgb32};
    EXPECT_TRUE(renderer.Render(view, plates, {}, target));
    return image;
}

std::uint32_t At(const cv::Mat& image, int x, int y) {
    return static_cast<std::uint32_t>(image.at<std::int32_t>(y, x));
}

// The plain way: one pixel of 8-bit CMYK through the transform, as 0xffRRGGBB.
std::uint32_t Proofed(const ProofTransform& transform, const std::array<std::uint8_t, 4>& cmyk) {
    std::uint8_t rgb[3];
    transform.CmykToRgb(cmyk.data(), rgb, 1);
    return 0xff000000u | (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
}

int Distance(std::uint32_t a, std::uint32_t b) {
    int n = 0;
    for (int c = 0; c < 3; ++c)
        n = std::max(n, std::abs(int((a >> (8 * c)) & 0xff) - int((b >> (8 * c)) & 0xff)));
    return n;
}

// The ink of each of cyan, magenta, yellow and black (0-255) of a dot, plates off carrying none.
std::array<std::uint8_t, 4> DotInks(const InspectedJob& job, const PlateSet& plates, int x, int y) {
    std::array<std::uint8_t, 4> cmyk{};
    const unsigned nMax = job.MaxCode();
    for (int nLayer : plates.Visible()) {
        if (nLayer >= 4) continue;
        const unsigned c = DotCodes::CodeOfDot(job.nColorBit, job.Dot(nLayer, x, y));
        cmyk[static_cast<std::size_t>(plates.Order().RoleOf(nLayer))] =
            static_cast<std::uint8_t>((c * 255 + nMax / 2) / nMax);
    }
    return cmyk;
}

struct DotCase {
    const char* name;
    unsigned nColorBit;
    const char* pszOrder;
    int nHiddenPlate; // -1: all on
    double dPixelsPerDot, dOrigin;
};

void PrintTo(const DotCase& c, std::ostream* os) {
    *os << c.name;
}

class ProofDots : public testing::TestWithParam<DotCase> {};

// At one dot per pixel and above each pixel is its dot's own inks through the profile.
TEST_P(ProofDots, EachPixelIsItsDotThroughTheProfile) {
    const DotCase& t = GetParam();
    const InspectedJob job = RandomJob(t.nColorBit, 5, 37, 23, 7);
    PlateSet plates(5, *InkOrder::Parse(t.pszOrder));
    if (t.nHiddenPlate >= 0) plates.SetEnabled(t.nHiddenPlate, false);
    const std::shared_ptr<const ProofTransform> transform = DefaultProof();
    ViewRenderer renderer(job);
    renderer.SetProof(transform);
    const ViewGeometry view{t.dOrigin, t.dOrigin, t.dPixelsPerDot, t.dPixelsPerDot};
    const int nW = 30, nH = 20;
    const cv::Mat image = Render(renderer, view, plates, nW, nH);
    for (int py = 0; py < nH; ++py)
        for (int px = 0; px < nW; ++px) {
            const int x = int(std::floor(t.dOrigin + (px + 0.5) / t.dPixelsPerDot));
            const int y = int(std::floor(t.dOrigin + (py + 0.5) / t.dPixelsPerDot));
            if (x >= job.Width() || y >= job.Height()) continue;
            if (t.dPixelsPerDot >= 8 && (px % 8 == 0 || py % 8 == 0)) continue; // the grid
            ASSERT_EQ(At(image, px, py), Proofed(*transform, DotInks(job, plates, x, y)))
                << px << ", " << py;
        }
}

INSTANTIATE_TEST_SUITE_P(Depths, ProofDots,
                         testing::Values(DotCase{"OneBit", 1, "CMYK", -1, 1, 0},
                                         DotCase{"TwoBits", 2, "CMYK", -1, 1, 0},
                                         DotCase{"FourBits", 4, "CMYK", -1, 1, 3},
                                         DotCase{"EightBits", 8, "CMYK", -1, 1, 2},
                                         DotCase{"EightBitsKcmyMagentaOff", 8, "KCMY", 3, 1, 0},
                                         DotCase{"FourBitsZoomedYcmkCyanOff", 4, "YCMK", 1, 2.5, 1},
                                         DotCase{"TwoBitsWithGrid", 2, "CMYK", -1, 8, 0}),
                         [](const testing::TestParamInfo<DotCase>& info) {
                             return std::string(info.param.name);
                         });

struct ReducedCase {
    const char* name;
    unsigned nColorBit;
    int nBlock; // side of the squares of one value; 1: random dots
    double dDotsPerPixel;
    bool bLevels;   // from the ink levels, else from the dots
    int nTolerance; // the levels round their means: the inks may differ by one
};

void PrintTo(const ReducedCase& c, std::ostream* os) {
    *os << c.name;
}

class ProofReduced : public testing::TestWithParam<ReducedCase> {};

// Below one dot per pixel each pixel is the area-weighted mean ink of each plate over it through
// the profile (not the mean of proofed dots). Pixels cut through texels only where the levels are
// not used (below two dots per pixel): a texel's mean stands in for the part of it inside a pixel.
TEST_P(ProofReduced, EachPixelIsItsMeanInksThroughTheProfile) {
    const ReducedCase& t = GetParam();
    const int nW = 96, nH = 64;
    InspectedJob job = RandomJob(t.nColorBit, 4, nW, nH, 3);
    if (t.nBlock > 1)
        for (cv::Mat& layer : job.layers)
            for (int y = 0; y < nH; ++y)
                for (int x = 0; x < nW; ++x)
                    layer.at<std::uint8_t>(y, x) =
                        layer.at<std::uint8_t>(y / t.nBlock * t.nBlock, x / t.nBlock * t.nBlock);
    const PlateSet plates(4);
    const std::shared_ptr<const ProofTransform> transform = DefaultProof();
    ViewRenderer renderer(job);
    if (t.bLevels) renderer.SetInkLevels(std::make_shared<InkLevels>(*InkLevels::Build(job, {})));
    renderer.SetProof(transform);
    const double s = 1 / t.dDotsPerPixel;
    const int nPixelsW = int(nW * s), nPixelsH = int(nH * s);
    const cv::Mat image = Render(renderer, ViewGeometry{0, 0, s, s}, plates, nPixelsW, nPixelsH);
    for (int py = 0; py < nPixelsH; ++py)
        for (int px = 0; px < nPixelsW; ++px) {
            std::array<double, 4> sums{};
            double dArea = 0;
            const double a = px / s, b = (px + 1) / s, c = py / s, d = (py + 1) / s;
            for (int y = int(c); y < std::min<double>(nH, d); ++y)
                for (int x = int(a); x < std::min<double>(nW, b); ++x) {
                    const double w = (std::min(b, x + 1.0) - std::max(a, double(x))) *
                                     (std::min(d, y + 1.0) - std::max(c, double(y)));
                    const std::array<std::uint8_t, 4> inks = DotInks(job, plates, x, y);
                    for (int i = 0; i < 4; ++i)
                        sums[i] += w * inks[i];
                    dArea += w;
                }
            std::array<std::uint8_t, 4> mean{};
            for (int i = 0; i < 4; ++i)
                mean[i] = static_cast<std::uint8_t>(std::lround(sums[i] / dArea));
            ASSERT_LE(Distance(At(image, px, py), Proofed(*transform, mean)), t.nTolerance)
                << px << ", " << py;
        }
}

INSTANTIATE_TEST_SUITE_P(Means, ProofReduced,
                         testing::Values(ReducedCase{"EightBitBlocksFromLevels", 8, 8, 8, true, 0},
                                         ReducedCase{"FourBitBlocksFromLevels", 4, 4, 4, true, 0},
                                         ReducedCase{"OneBitBlocksFromDots", 1, 2, 2, false, 0},
                                         ReducedCase{"OneBitDotsFromLevels", 1, 1, 4, true, 3},
                                         ReducedCase{"EightBitDotsFromDots", 8, 1, 1.5, false, 3},
                                         ReducedCase{"TwoBitDotsFromLevels", 2, 1, 16, true, 3}),
                         [](const testing::TestParamInfo<ReducedCase>& info) {
                             return std::string(info.param.name);
                         });

// Half the dots full cyan, half none: the proof of half cyan, far from the mean of the paper and
// the full cyan it would be if proofed dots were averaged.
TEST(ProofReduced, ChequerIsHalfInkNotHalfColour) {
    const InspectedJob job =
        PatternJob(1, 4, 64, 64, [](int l, int x, int y) { return l == 0 && (x + y) % 2 == 0; });
    const std::shared_ptr<const ProofTransform> transform = DefaultProof();
    ViewRenderer renderer(job);
    renderer.SetInkLevels(std::make_shared<InkLevels>(*InkLevels::Build(job, {})));
    renderer.SetProof(transform);
    const cv::Mat image = Render(renderer, ViewGeometry{0, 0, 0.25, 0.25}, PlateSet(4), 16, 16);
    const std::uint32_t half = Proofed(*transform, {128, 0, 0, 0});
    EXPECT_LE(Distance(At(image, 5, 7), half), 1);
    const std::uint32_t paper = Proofed(*transform, {0, 0, 0, 0});
    const std::uint32_t cyan = Proofed(*transform, {255, 0, 0, 0});
    std::uint32_t mixed = 0xff000000u;
    for (int c = 0; c < 3; ++c)
        mixed |= ((((paper >> (8 * c)) & 0xff) + ((cyan >> (8 * c)) & 0xff) + 1) / 2) << (8 * c);
    EXPECT_GT(Distance(half, mixed), 8);
}

// The proof switched off again draws exactly what was drawn before it was switched on.
TEST(Proof, OffDrawsTheUnproofedPicture) {
    const InspectedJob job = RandomJob(2, 5, 80, 60, 5);
    const PlateSet plates(5);
    ViewRenderer renderer(job);
    renderer.SetInkLevels(std::make_shared<InkLevels>(*InkLevels::Build(job, {})));
    for (const ViewGeometry& view : {ViewGeometry{0, 0, 1, 1}, ViewGeometry{0, 0, 0.3, 0.3}}) {
        const cv::Mat before = Render(renderer, view, plates, 40, 30);
        renderer.SetProof(DefaultProof());
        const cv::Mat proofed = Render(renderer, view, plates, 40, 30);
        renderer.SetProof(nullptr);
        const cv::Mat after = Render(renderer, view, plates, 40, 30);
        EXPECT_EQ(cv::norm(before, after, cv::NORM_INF), 0);
        EXPECT_GT(cv::norm(before, proofed, cv::NORM_INF), 0);
    }
}

// The readout's proof: with a window of one dot, the colour the picture gives the dot; with a
// wider window, the window's mean inks; Lab from the same inks.
TEST(ProofReading, IsThePictureColourOfTheMeanInks) {
    const InspectedJob job = RandomJob(4, 6, 20, 20, 9);
    const PlateSet plates(6);
    const std::shared_ptr<const ProofTransform> transform = DefaultProof(ProofIntent::kAbsolute);
    ViewRenderer renderer(job);
    renderer.SetProof(transform);
    const cv::Mat image = Render(renderer, ViewGeometry{}, plates, 20, 20);
    const ProofShader shader(renderer.Proof(), plates);
    const std::optional<Readout> dot = ReadAt(job, 7.5, 4.5, 1);
    ASSERT_TRUE(dot);
    const ProofReading one = ReadProof(shader, *dot);
    EXPECT_EQ(one.cmyk, DotInks(job, plates, 7, 4));
    EXPECT_EQ(0xff000000u | (std::uint32_t{one.rgb[0]} << 16) | (std::uint32_t{one.rgb[1]} << 8) |
                  one.rgb[2],
              At(image, 7, 4));
    const std::array<double, 3> lab = transform->CmykToLab(one.cmyk);
    EXPECT_EQ(one.lab, lab);

    const std::optional<Readout> window = ReadAt(job, 7.5, 4.5, 3);
    const ProofReading mean = ReadProof(shader, *window);
    for (int i = 0; i < 4; ++i) {
        double dSum = 0;
        for (int y = 3; y <= 5; ++y)
            for (int x = 6; x <= 8; ++x)
                dSum += DotInks(job, plates, x, y)[static_cast<std::size_t>(i)];
        EXPECT_NEAR(mean.cmyk[static_cast<std::size_t>(i)], dSum / 9, 0.5 + 1e-9);
    }
}

// A profile that is not one is refused, with the file named.
TEST(Proof, RefusesAFileThatIsNoProfile) {
    std::string sError;
    const std::string sPath = testing::TempDir() + "not-a-profile.icc";
    {
        std::FILE* pFile = std::fopen(sPath.c_str(), "wb");
        ASSERT_TRUE(pFile);
        std::fputs("this is no colour profile", pFile);
        std::fclose(pFile);
    }
    EXPECT_FALSE(ProofTransform::Make(ProofSettings{sPath}, sError));
    EXPECT_NE(sError.find(sPath), std::string::npos) << sError;
    std::remove(sPath.c_str());
}

} // namespace
