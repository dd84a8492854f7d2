// `render`: the images written decode back to the layer's dot values or to the composite.
#include "CliFixture.h"

#include "prn/CPrnFile.h"

#include <fcntl.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Four layers of 5 x 7 dots holding every kind of value, so a wrong plane or channel shows.
std::vector<cv::Mat> VariedLayers() {
    // Each call builds fresh layers, so a caller may change what it gets. The layers are 7 dots
    // wide and 5 high. For example, x = 1, y = 2 in layer 3 gives (37 + 106 + 213) % 256 = 100.
    std::vector<cv::Mat> layers;
    for (int k = 0; k < 4; ++k) {
        cv::Mat layer(5, 7, CV_8UC1);
        for (int y = 0; y < layer.rows; ++y)
            for (int x = 0; x < layer.cols; ++x)
                layer.at<uchar>(y, x) = static_cast<uchar>((x * 37 + y * 53 + k * 71) % 256);
        layers.push_back(layer);
    }
    return layers;
}

// The reference composite comes from the library's own conversion. A failed conversion is recorded
// as a test failure, but the function still returns whatever merge made of the planes.
cv::Mat Composite(const std::vector<cv::Mat>& layers) {
    std::vector<cv::Mat> planes;
    CPrnFile prnFile;
    EXPECT_TRUE(prnFile.CmykToRgb(layers, planes));
    cv::Mat composite;
    cv::merge(planes, composite);
    return composite;
}

// Drops the leading dot, because gtest names allow only letters, digits and underscores: ".png"
// becomes "png".
std::string FormatName(const ::testing::TestParamInfo<const char*>& info) {
    return std::string(info.param + 1);
}

class RenderLayerFormatTest : public CliFixture,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(RenderLayerFormatTest, LayerDecodesToItsDotValues) {
    const std::string sExt = GetParam();
    WritePrn("varied.prn", VariedLayers());
    CliResult r = Run({"render", "varied.prn", "--layer", "2", "-o", "layer2" + sExt});
    ASSERT_EQ(r.nStatus, 0) << r.sErr;
    cv::Mat image = cv::imread(PathOf("layer2" + sExt), cv::IMREAD_UNCHANGED);
    // cvtColor of three equal channels gives back the same value, so the result can be compared
    // with the grey layer.
    if (sExt == ".ppm") // a colour-only format: three equal channels
        cv::cvtColor(image, image, cv::COLOR_BGR2GRAY);
    EXPECT_TRUE(SameImage(image, VariedLayers()[2]));
}

INSTANTIATE_TEST_SUITE_P(Formats, RenderLayerFormatTest,
                         ::testing::Values(".png", ".tif", ".pgm", ".ppm"), FormatName);

class RenderCompositeFormatTest : public CliFixture,
                                  public ::testing::WithParamInterface<const char*> {};

// PGM is not among the formats here because a composite has three channels.
TEST_P(RenderCompositeFormatTest, CompositeDecodesToTheInkConversion) {
    const std::string sExt = GetParam();
    WritePrn("varied.prn", VariedLayers());
    CliResult r = Run({"render", "varied.prn", "--composite", "-o", "c" + sExt});
    ASSERT_EQ(r.nStatus, 0) << r.sErr;
    cv::Mat image = cv::imread(PathOf("c" + sExt), cv::IMREAD_UNCHANGED);
    EXPECT_TRUE(SameImage(image, Composite(VariedLayers())));
}

INSTANTIATE_TEST_SUITE_P(Formats, RenderCompositeFormatTest,
                         ::testing::Values(".png", ".tif", ".ppm"), FormatName);

class RenderCommandTest : public CliFixture {};

TEST_F(RenderCommandTest, LowDepthLayersRenderAsTheirReadBackValues) {
    // At 1 bit the dots read back as 0 or 255, whatever the layer held before writing.
    WritePrn("one.prn", VariedLayers(), 1);
    ASSERT_EQ(Run({"render", "one.prn", "--layer", "0", "-o", "l.png"}).nStatus, 0);
    cv::Mat image = cv::imread(PathOf("l.png"), cv::IMREAD_UNCHANGED);
    cv::Mat expected = VariedLayers()[0].clone();
    expected.forEach<uchar>([](uchar& v, const int*) { v = v >= 128 ? 255 : 0; });
    EXPECT_TRUE(SameImage(image, expected));
}

TEST_F(RenderCommandTest, AllLayersAreNamedAfterTheFileAndIndex) {
    // The file gets three layers, 0, 1 and 3 of VariedLayers, so the written names run from layer0
    // to layer2.
    const std::vector<cv::Mat> layers = {VariedLayers()[0], VariedLayers()[1], VariedLayers()[3]};
    WritePrn("job.v2.prn", layers);
    // The folder out/sub does not exist beforehand, so the command must create it. The name keeps
    // "job.v2" because only the last extension is dropped.
    CliResult r =
        Run({"render", "job.v2.prn", "--layers", "all", "-o", "out/sub", "--format", "tif"});
    ASSERT_EQ(r.nStatus, 0) << r.sErr;
    for (int k = 0; k < 3; ++k) {
        const std::string sName = "out/sub/job.v2-layer" + std::to_string(k) + ".tif";
        EXPECT_TRUE(SameImage(cv::imread(PathOf(sName), cv::IMREAD_UNCHANGED), layers[k])) << sName;
    }
    // Exactly three files are expected; no fourth layer file may be written.
    EXPECT_FALSE(fs::exists(PathOf("out/sub/job.v2-layer3.tif")));
}

TEST_F(RenderCommandTest, RefusalsSayWhyAndWriteNothing) {
    WritePrn("two.prn", {VariedLayers()[0], VariedLayers()[1]});
    CliResult composite = Run({"render", "two.prn", "--composite", "-o", "c.png"});
    EXPECT_EQ(composite.nStatus, 1);
    EXPECT_NE(composite.sErr.find("a composite needs four layers"), std::string::npos)
        << composite.sErr;
    CliResult layer = Run({"render", "two.prn", "--layer", "2", "-o", "c.png"});
    EXPECT_EQ(layer.nStatus, 1);
    // The message gives both the requested index and the valid range, 0 to 1 for two layers.
    EXPECT_NE(layer.sErr.find("there is no layer 2; the file has 2 layers (0 to 1)"),
              std::string::npos)
        << layer.sErr;
    // Neither refusal leaves c.png behind.
    EXPECT_FALSE(fs::exists(PathOf("c.png")));
}

// A well-formed 1-bit file of this geometry, its raster all holes of a sparse file.
void WriteSparsePrn(const std::string& sPath, unsigned nWidth, unsigned nHeight, unsigned nColor) {
    const PrnHeader h = MakeHeader(nWidth, nHeight, nColor, 1);
    // The file is made with POSIX calls, so it can be extended with ftruncate without writing the
    // raster.
    const int fd = ::open(sPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // ftruncate extends the file to the length a reader expects, and the unwritten raster reads
    // back as zeros. off_t{} makes the product be computed in off_t.
    const bool bOk = ::write(fd, &h, sizeof h) == static_cast<ssize_t>(sizeof h) &&
                     ::ftruncate(fd, 48 + off_t{h.nLineBytes} * nHeight * nColor) == 0;
    ::close(fd);
    ASSERT_TRUE(bOk);
}

struct TooLargeCase {
    const char* pName;
    unsigned nWidth;
    unsigned nHeight;
    unsigned nColor;
    std::vector<std::string> args; // after the input file
    const char* pOutput;           // what must not exist afterwards
    const char* pWhy;
};

class RenderTooLargeTest : public CliFixture, public ::testing::WithParamInterface<TooLargeCase> {};

// Images beyond what their format's encoder takes are refused from the header, before the file
// is decoded; the encoders failed on them only at the end, with a bare library error.
TEST_P(RenderTooLargeTest, IsRefusedBeforeDecodingWithTheSizeAndWritesNothing) {
    const TooLargeCase& c = GetParam();
    WriteSparsePrn(PathOf("big.prn"), c.nWidth, c.nHeight, c.nColor);
    std::vector<std::string> args = {"render", "big.prn"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CliResult r = Run(args);
    EXPECT_EQ(r.nStatus, 1);
    EXPECT_NE(r.sErr.find(c.pWhy), std::string::npos) << r.sErr;
    // The refusal must come before the measuring phase.
    EXPECT_EQ(r.sErr.find("measuring"), std::string::npos) << r.sErr;
    EXPECT_FALSE(fs::exists(PathOf(c.pOutput)));
}

// 65536 x 32769 = 2147549184, which is 65536 above 2^31. 32768 x 21846 x 3 gives the same
// 2147549184 bytes, so the PPM and BMP cases reach that size at three bytes a dot. 65504 is just
// over JPEG's limit of 65500.
const TooLargeCase kTooLargeCases[] = {
    {"GreyLayerAsPgm",
     65536,
     32769,
     1,
     {"--layer", "0", "-o", "big.pgm"},
     "big.pgm",
     "65536 x 32769 dots of 1 byte (2147549184 bytes); .pgm images are written up to"},
    {"GreyLayerAsPpmTakesThreeBytes",
     32768,
     21846,
     1,
     {"--layer", "0", "-o", "big.ppm"},
     "big.ppm",
     "32768 x 21846 dots of 3 bytes"},
    {"CompositeAsBmp",
     32768,
     21846,
     4,
     {"--composite", "-o", "big.bmp"},
     "big.bmp",
     "32768 x 21846 dots of 3 bytes"},
    {"EveryLayerAsPgm",
     65536,
     32769,
     1,
     {"--layers", "all", "-o", "out", "--format", "pgm"},
     "out",
     "65536 x 32769 dots of 1 byte"},
    {"LayerTooWideForJpeg",
     65504,
     1,
     1,
     {"--layer", "0", "-o", "wide.jpg"},
     "wide.jpg",
     "the image is 65504 x 1 dots; .jpg images are at most 65500 dots wide and high"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RenderTooLargeTest, ::testing::ValuesIn(kTooLargeCases),
                         [](const auto& info) { return std::string(info.param.pName); });

} // namespace
