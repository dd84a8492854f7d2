// `testchart`: a file the reader accepts, of the asked size and depth, with every ink and the
// overprints that make its total ink reach 400 %.
#include "CliFixture.h"

#include "prn/CPrnFile.h"
#include "prn/DotCodes.h"
#include "reduce/InkCoverage.h"

namespace {

// The parameter is the depth passed as `--bits`.
class TestchartDepthTest : public CliFixture, public ::testing::WithParamInterface<unsigned> {};

TEST_P(TestchartDepthTest, WritesFourLayersOfTheAskedSize) {
    const unsigned nColorBit = GetParam();
    // An odd size such as 301x203 checks that no dimension is rounded.
    CliResult r = Run({"testchart", "-o", "chart.prn", "--size", "301x203", "--bits",
                       std::to_string(nColorBit), "--dpi", "360,720"});
    ASSERT_EQ(r.nStatus, 0) << r.sErr;
    CPrnFile prnFile;
    int nColor = 0, nBits = 0, nDpiX = 0, nDpiY = 0;
    std::vector<cv::Mat> layers;
    ASSERT_TRUE(prnFile.Read(CString(PathOf("chart.prn")), nColor, nBits, nDpiX, nDpiY, layers));
    EXPECT_EQ(nColor, 4);
    EXPECT_EQ(nBits, static_cast<int>(nColorBit));
    EXPECT_EQ(nDpiX, 360);
    EXPECT_EQ(nDpiY, 720);
    ASSERT_EQ(layers.size(), 4u);
    for (const cv::Mat& layer : layers) {
        EXPECT_EQ(layer.cols, 301);
        EXPECT_EQ(layer.rows, 203);
    }
    // No ink may cover the whole chart or be almost absent: each layer's mean coverage must lie
    // between 5 % and 50 %.
    for (const LayerCoverage& c : MeasureLayers(layers)) {
        EXPECT_GT(c.dMeanInkPercent, 5.0);
        EXPECT_LT(c.dMeanInkPercent, 50.0);
    }
    // The peak total is four full dots read back at the depth, times 100 / 255; when a full dot
    // reads back as 255, that gives 400.
    auto total = MeasureTotalInk(layers);
    ASSERT_TRUE(total);
    // The C+M+Y+K patch, at 4 bits made of 240s.
    EXPECT_DOUBLE_EQ(total->dMaxPercent,
                     4 * DotCodes::ReadBackValue(nColorBit, DotCodes::MaxCode(nColorBit)) * 100.0 /
                         255);
    // Some of the chart has to carry more than 300 % total ink, so the overprint patches must be
    // present.
    EXPECT_GT(total->dAbove300Percent, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Depths, TestchartDepthTest, ::testing::Values(1u, 2u, 4u, 8u),
                         [](const auto& info) { return std::to_string(info.param) + "Bits"; });

// The defaults are read through `info --json`, not the reader, so that command's output is checked
// as well.
TEST_F(CliFixture, TestchartDefaultIsTheDocumentedForm) {
    ASSERT_EQ(Run({"testchart", "-o", "default.prn"}).nStatus, 0);
    CliResult info = Run({"info", "default.prn", "--json"});
    EXPECT_NE(info.sOut.find("\"width\": 2400"), std::string::npos) << info.sOut;
    EXPECT_NE(info.sOut.find("\"height\": 1600"), std::string::npos);
    EXPECT_NE(info.sOut.find("\"bits_per_dot\": 8"), std::string::npos);
    EXPECT_NE(info.sOut.find("\"dpi_x\": 720"), std::string::npos);
}

// Both the smallest square and a wide, short chart must draw without error.
TEST_F(CliFixture, TestchartOfTheSmallestSizeDraws) {
    CliResult r = Run({"testchart", "-o", "small.prn", "--size", "120x120", "--bits", "2"});
    EXPECT_EQ(r.nStatus, 0) << r.sErr;
    CliResult wide = Run({"testchart", "-o", "wide.prn", "--size", "4000x120"});
    EXPECT_EQ(wide.nStatus, 0) << wide.sErr;
}

} // namespace
