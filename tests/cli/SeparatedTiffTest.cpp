// render --separated and import: the TIFF another reader sees, the round trip back to the same
// .prn bytes, and the TIFFs import refuses with what it found.
#include "CliFixture.h"
#include "tests/support/FileBytes.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <tiffio.h>

namespace {

// The output of a shell command.
std::string Capture(const std::string& sCommand) {
    std::string sOut;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(sCommand.c_str(), "r"), ::pclose);
    char buf[4096];
    while (pipe && std::fgets(buf, sizeof buf, pipe.get()))
        sOut += buf;
    return sOut;
}

// nColor layers of an odd size with every level, from a fixed seed.
std::vector<cv::Mat> RandomLayers(int nColor) {
    std::vector<cv::Mat> layers;
    for (int k = 0; k < nColor; ++k) {
        cv::Mat layer(19, 45, CV_8UC1);
        cv::RNG(11 + k).fill(layer, cv::RNG::UNIFORM, 0, 256);
        layers.push_back(layer);
    }
    return layers;
}

struct RoundTripCase {
    const char* pszName;
    int nColor;
    unsigned nColorBit;
    bool bKeepDepth;
    std::vector<std::string> importArgs;
    const char* pszTiffinfo; // a line tiffinfo must print
};

class SeparatedRoundTripTest : public CliFixture,
                               public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(SeparatedRoundTripTest, ImportGivesBackTheSameFile) {
    const RoundTripCase& c = GetParam();
    WritePrn("job.prn", RandomLayers(c.nColor), c.nColorBit, 600, 300);
    std::vector<std::string> render{"render", "job.prn", "--separated", "-o", "job.tif"};
    if (c.bKeepDepth) render.push_back("--keep-depth");
    const CliResult r = Run(render);
    ASSERT_EQ(r.nStatus, 0) << r.sErr;
    const std::string sInfo = Capture("tiffinfo " + PathOf("job.tif") + " 2>&1");
    for (const char* pszLine : {"Photometric Interpretation: separated",
                                "Resolution: 600, 300 pixels/inch", c.pszTiffinfo})
        EXPECT_NE(sInfo.find(pszLine), std::string::npos) << pszLine << "\n" << sInfo;
    std::vector<std::string> import{"import", "job.tif", "-o", "back.prn"};
    import.insert(import.end(), c.importArgs.begin(), c.importArgs.end());
    const CliResult i = Run(import);
    ASSERT_EQ(i.nStatus, 0) << i.sErr;
    EXPECT_EQ(FileBytes(PathOf("back.prn")), FileBytes(PathOf("job.prn")));
}

const RoundTripCase kRoundTripCases[] = {
    {"EightBitCmyk", 4, 8, false, {}, "InkSet: 1"},
    {"EightBitSixInks", 6, 8, false, {}, "NumberOfInks: 6"},
    {"KeepOneBit", 4, 1, true, {}, "Bits/Sample: 1"},
    {"KeepTwoBitsThreeInks", 3, 2, true, {}, "Bits/Sample: 2"},
    {"KeepFourBitsEightInks", 8, 4, true, {}, "Bits/Sample: 4"},
    // Scaled to 255 a full dot (code x 17) and brought back to four bits.
    {"FourBitsThroughEightBitSamples", 4, 4, false, {"--bits", "4"}, "Bits/Sample: 8"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SeparatedRoundTripTest, ::testing::ValuesIn(kRoundTripCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

class SeparatedTiffTest : public CliFixture {};

// A 4-bit code c is written as c x 17, so a full dot is 255; inks beyond the fourth are named by
// their index.
TEST_F(SeparatedTiffTest, SamplesAreScaledAndInksNamed) {
    std::vector<cv::Mat> layers(5, cv::Mat(1, 2, CV_8UC1, cv::Scalar(0)));
    layers[0] = (cv::Mat_<std::uint8_t>(1, 2) << 240, 16);
    WritePrn("job.prn", layers, 4);
    ASSERT_EQ(Run({"render", "job.prn", "--separated", "-o", "job.tif"}).nStatus, 0);
    TIFF* t = TIFFOpen(PathOf("job.tif").c_str(), "r");
    ASSERT_NE(t, nullptr);
    std::vector<std::uint8_t> row(TIFFScanlineSize64(t));
    ASSERT_EQ(TIFFReadScanline(t, row.data(), 0, 0), 1);
    TIFFClose(t);
    ASSERT_EQ(row.size(), 10u);
    EXPECT_EQ(row[0], 255);
    EXPECT_EQ(row[5], 17);
    const std::string sInfo = Capture("tiffinfo " + PathOf("job.tif") + " 2>&1");
    EXPECT_NE(sInfo.find("Cyan, Magenta, Yellow, Black, Layer 4"), std::string::npos) << sInfo;
}

TEST_F(SeparatedTiffTest, ImportRefusesWhatItCannotTakeSayingWhatItFound) {
    WritePrn("job.prn", RandomLayers(4), 8);
    ASSERT_EQ(Run({"render", "job.prn", "--composite", "-o", "rgb.tif"}).nStatus, 0);
    ASSERT_EQ(Run({"render", "job.prn", "--separated", "-o", "cmyk.tif"}).nStatus, 0);
    // The same inks stored as tiles and as planes of their own, made by libtiff's own tool.
    ASSERT_EQ(std::system(("tiffcp -t -w 16 -l 16 " + PathOf("cmyk.tif") + " " +
                           PathOf("tiled.tif") + " 2>/dev/null")
                              .c_str()),
              0);
    ASSERT_EQ(std::system(("tiffcp -p separate " + PathOf("cmyk.tif") + " " + PathOf("planes.tif") +
                           " 2>/dev/null")
                              .c_str()),
              0);
    WriteBytes("text.tif", "not a tiff");
    const struct {
        const char* pszFile;
        const char* pszSays;
    } kCases[] = {
        {"rgb.tif", "not a separated image (found: RGB; a separated image holds one ink a sample)"},
        {"tiled.tif", "stored in tiles"},
        {"planes.tif", "each ink stored as a plane of its own"},
        {"text.tif", "not a TIFF that can be read"}};
    for (const auto& c : kCases) {
        const CliResult r = Run({"import", c.pszFile, "-o", "out.prn"});
        EXPECT_EQ(r.nStatus, 1) << c.pszFile;
        EXPECT_NE(r.sErr.find(std::string(c.pszFile) + ": " + c.pszSays), std::string::npos)
            << r.sErr;
        EXPECT_FALSE(std::filesystem::exists(PathOf("out.prn"))) << c.pszFile;
    }
}

} // namespace
