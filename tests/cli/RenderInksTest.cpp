// The ink order: which layers the composite and the separated TIFF take as cyan, magenta, yellow
// and black.
#include "CliFixture.h"

#include <cctype>
#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <tiffio.h>

namespace {

// Four 1-bit layers, each inked on a pattern of its own, in the order cyan, magenta, yellow,
// black, with every combination of the four inks somewhere.
std::vector<cv::Mat> CmykLayers() {
    std::vector<cv::Mat> layers;
    for (int k = 0; k < 4; ++k) {
        cv::Mat layer(37, 53, CV_8UC1);
        for (int y = 0; y < layer.rows; ++y)
            for (int x = 0; x < layer.cols; ++x)
                layer.at<std::uint8_t>(y, x) = ((x + 3 * y) >> k) & 1 ? 255 : 0;
        layers.push_back(layer);
    }
    return layers;
}

// The layers as a RIP writing the inks in `sOrder` stores them: layer n holds ink sOrder[n].
std::vector<cv::Mat> InOrder(const std::vector<cv::Mat>& cmyk, const std::string& sOrder) {
    std::vector<cv::Mat> layers;
    for (char c : sOrder)
        layers.push_back(cmyk[std::string("CMYK").find(static_cast<char>(std::toupper(c)))]);
    return layers;
}

struct InksCase {
    const char* pszName;
    const char* pszOrder;
    std::vector<std::string> args; // after --composite
    const char* pszOut;
};

class RenderInksTest : public CliFixture, public testing::WithParamInterface<InksCase> {};

// A job written in another ink order, rendered with that order, gives the picture of the same
// job written in the order C, M, Y, K: full size (row by row and whole image) and fitted.
TEST_P(RenderInksTest, TheCompositeTakesEachInkFromItsLayer) {
    const InksCase& c = GetParam();
    const std::vector<cv::Mat> cmyk = CmykLayers();
    WritePrn("cmyk.prn", cmyk, 1);
    WritePrn("other.prn", InOrder(cmyk, c.pszOrder), 1);
    std::vector<std::string> expect{"render", "cmyk.prn", "--composite"};
    expect.insert(expect.end(), c.args.begin(), c.args.end());
    expect.insert(expect.end(), {"-o", std::string("expect") + c.pszOut});
    std::vector<std::string> got{"render", "other.prn", "--composite", "--inks", c.pszOrder};
    got.insert(got.end(), c.args.begin(), c.args.end());
    got.insert(got.end(), {"-o", std::string("got") + c.pszOut});
    const CliResult expected = Run(expect);
    ASSERT_EQ(expected.nStatus, 0) << expected.sErr;
    const CliResult r = Run(got);
    ASSERT_EQ(r.nStatus, 0) << r.sErr;
    const cv::Mat expectImage = cv::imread(PathOf(std::string("expect") + c.pszOut));
    const cv::Mat gotImage = cv::imread(PathOf(std::string("got") + c.pszOut));
    ASSERT_FALSE(expectImage.empty());
    ASSERT_EQ(gotImage.size(), expectImage.size());
    EXPECT_EQ(cv::norm(gotImage, expectImage, cv::NORM_INF), 0);
    // The order matters: the same job taken as C, M, Y, K is another picture.
    if (std::string(c.pszOrder) != "CMYK") {
        got[4] = "CMYK";
        ASSERT_EQ(Run(got).nStatus, 0);
        EXPECT_GT(cv::norm(cv::imread(PathOf(got.back())), expectImage, cv::NORM_INF), 0);
    }
}

const InksCase kInksCases[] = {
    {"BlackFirstRowByRow", "KCMY", {}, ".png"},
    {"BlackFirstWholeImage", "KCMY", {}, ".bmp"},
    {"BlackFirstFitted", "KCMY", {"--fit", "20x20"}, ".ppm"},
    {"YellowAndCyanSwappedFitted", "YMCK", {"--scale", "0.5"}, ".png"},
    {"LowerCaseLetters", "kcym", {}, ".ppm"},
    {"DefaultOrderGiven", "CMYK", {"--fit", "9x9"}, ".png"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RenderInksTest, testing::ValuesIn(kInksCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

class RenderInksTiffTest : public CliFixture {};

// The separated TIFF names layers 0-3 by the order given, and is the CMYK ink set only for C, M,
// Y, K in that order.
TEST_F(RenderInksTiffTest, TheSeparatedTiffNamesTheInksOfTheOrder) {
    WritePrn("job.prn", CmykLayers(), 1);
    struct Expect {
        std::vector<std::string> inks;
        std::uint16_t nInkSet;
        const char* pszNames; // nullptr: none written
    };
    const Expect kCmyk{{}, INKSET_CMYK, nullptr};
    const Expect kKcmy{{"--inks", "KCMY"}, INKSET_MULTIINK, "Black, Cyan, Magenta, Yellow"};
    for (const Expect& e : {kCmyk, kKcmy}) {
        std::vector<std::string> args{"render", "job.prn", "--separated", "-o", "job.tif"};
        args.insert(args.end(), e.inks.begin(), e.inks.end());
        const CliResult r = Run(args);
        ASSERT_EQ(r.nStatus, 0) << r.sErr;
        TIFF* t = TIFFOpen(PathOf("job.tif").c_str(), "r");
        ASSERT_NE(t, nullptr);
        std::uint16_t nInkSet = 0;
        TIFFGetFieldDefaulted(t, TIFFTAG_INKSET, &nInkSet);
        EXPECT_EQ(nInkSet, e.nInkSet);
        if (e.pszNames) {
            // The names are stored one after another, each ending in a NUL.
            const char* pszStored = nullptr;
            ASSERT_TRUE(TIFFGetField(t, TIFFTAG_INKNAMES, &pszStored));
            std::string sNames;
            for (int n = 0; n < 4; ++n) {
                sNames += (n ? ", " : "") + std::string(pszStored);
                pszStored += std::strlen(pszStored) + 1;
            }
            EXPECT_EQ(sNames, e.pszNames);
        }
        TIFFClose(t);
    }
}

TEST_F(RenderInksTiffTest, AnOrderThatIsNotOneOfEachInkIsAUsageError) {
    WritePrn("job.prn", CmykLayers(), 1);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--composite", "--inks", "CMYY"},
          {"--composite", "--inks", "CMY"},
          {"--composite", "--inks", "CMYKK"},
          {"--composite", "--inks", "CMYX"},
          {"--layer", "0", "--inks", "KCMY"}}) {
        std::vector<std::string> all{"render", "job.prn", "-o", "out.png"};
        all.insert(all.end(), args.begin(), args.end());
        const CliResult r = Run(all);
        EXPECT_EQ(r.nStatus, 2) << args.back() << " " << r.sErr;
        EXPECT_NE(r.sErr.find("--inks"), std::string::npos) << r.sErr;
        EXPECT_FALSE(std::filesystem::exists(PathOf("out.png")));
    }
}

} // namespace
