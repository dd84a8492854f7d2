// `render` writes .pgm, .ppm, .png and .tif row by row: the files are those the whole-image
// encoder makes of the decoded layers (the same bytes for .pgm and .ppm, the same pixels for .png
// and .tif).
#include "CliFixture.h"

#include "color/PlaneInterleaving.h"
#include "prn/CPrnFile.h"
#include "tests/support/FileBytes.h"

#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Five 4-bit layers of an odd size with random dots, so a row or channel out of place shows.
std::vector<cv::Mat> RandomLayers() {
    std::vector<cv::Mat> layers;
    for (int k = 0; k < 5; ++k) {
        cv::Mat layer(23, 37, CV_8UC1);
        cv::RNG(7 + k).fill(layer, cv::RNG::UNIFORM, 0, 256);
        layers.push_back(layer);
    }
    return layers;
}

// The images of the whole-image path, from the layers as the reader gives them back.
std::vector<cv::Mat> DecodedLayers(const std::string& sPath) {
    int nColor = 0, nBits = 0, nDpiX = 0, nDpiY = 0;
    std::vector<cv::Mat> layers;
    CPrnFile prnFile;
    EXPECT_TRUE(prnFile.Read(CString(sPath), nColor, nBits, nDpiX, nDpiY, layers));
    return layers;
}

cv::Mat WholeComposite(const std::vector<cv::Mat>& layers) {
    std::vector<cv::Mat> planes;
    CPrnFile prnFile;
    EXPECT_TRUE(prnFile.CmykToRgb(layers, planes));
    cv::Mat composite;
    MergePlanes(planes, composite);
    return composite;
}

struct StreamCase {
    const char* pszName;
    std::vector<std::string> args; // after the input
    // The written file (in the scratch folder) and the image the whole-image path encodes.
    std::vector<std::pair<std::string, int>> outputs; // name, layer (-1 the composite)
};

class RenderStreamingTest : public CliFixture, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(RenderStreamingTest, WritesWhatTheWholeImageEncoderWrites) {
    const StreamCase& c = GetParam();
    WritePrn("job.prn", RandomLayers(), 4);
    std::vector<std::string> args{"render", "job.prn"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult r = Run(args);
    ASSERT_EQ(r.nStatus, 0) << r.sErr;
    const std::vector<cv::Mat> layers = DecodedLayers(PathOf("job.prn"));
    ASSERT_EQ(layers.size(), 5u);
    for (const auto& [sName, nLayer] : c.outputs) {
        const cv::Mat whole = nLayer < 0 ? WholeComposite(layers) : layers[nLayer];
        const std::string sExt = fs::path(sName).extension().string();
        const std::string sWritten = FileBytes(PathOf(sName));
        if (sExt == ".png" || sExt == ".tif") {
            const cv::Mat written = cv::imread(PathOf(sName), cv::IMREAD_UNCHANGED);
            ASSERT_EQ(written.size(), whole.size()) << sName;
            ASSERT_EQ(written.type(), whole.type()) << sName;
            EXPECT_EQ(cv::norm(written, whole, cv::NORM_INF), 0) << sName;
            continue;
        }
        cv::Mat forCodec = whole;
        if (sExt == ".ppm" && whole.channels() == 1)
            cv::merge(std::vector<cv::Mat>{whole, whole, whole}, forCodec);
        std::vector<uchar> encoded;
        ASSERT_TRUE(cv::imencode(sExt, forCodec, encoded));
        EXPECT_EQ(sWritten, std::string(encoded.begin(), encoded.end())) << sName;
    }
}

const StreamCase kStreamCases[] = {
    {"layer_pgm", {"--layer", "3", "-o", "l.pgm"}, {{"l.pgm", 3}}},
    {"layer_as_ppm", {"--layer", "4", "-o", "l.ppm"}, {{"l.ppm", 4}}},
    {"layer_png", {"--layer", "0", "-o", "l.png"}, {{"l.png", 0}}},
    {"composite_ppm", {"--composite", "-o", "c.ppm"}, {{"c.ppm", -1}}},
    {"composite_png", {"--composite", "-o", "c.png"}, {{"c.png", -1}}},
    {"layer_tif", {"--layer", "1", "-o", "l.tif"}, {{"l.tif", 1}}},
    {"composite_tif", {"--composite", "-o", "c.tif"}, {{"c.tif", -1}}},
    {"all_layers_tif",
     {"--layers", "all", "--format", "tif", "-o", "out"},
     {{"out/job-layer0.tif", 0}, {"out/job-layer3.tif", 3}}},
    {"all_layers_pgm",
     {"--layers", "all", "--format", "pgm", "-o", "out"},
     {{"out/job-layer0.pgm", 0},
      {"out/job-layer1.pgm", 1},
      {"out/job-layer2.pgm", 2},
      {"out/job-layer3.pgm", 3},
      {"out/job-layer4.pgm", 4}}},
    {"all_layers_png",
     {"--layers", "all", "-o", "out"},
     {{"out/job-layer0.png", 0}, {"out/job-layer2.png", 2}, {"out/job-layer4.png", 4}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, RenderStreamingTest, ::testing::ValuesIn(kStreamCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

class RenderStreamingFailureTest : public CliFixture {};

// A refused file writes nothing: no file takes a target's name, and what was there stays.
TEST_F(RenderStreamingFailureTest, ATruncatedRasterLeavesTheTargetsAsTheyWere) {
    const std::string sPath = WritePrn("job.prn", RandomLayers(), 8);
    fs::resize_file(sPath, fs::file_size(sPath) - 37);
    std::ofstream(PathOf("old.png")) << "old";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"render", "job.prn", "--layer", "1", "-o", "old.png"},
          std::vector<std::string>{"render", "job.prn", "--composite", "-o", "new.ppm"},
          std::vector<std::string>{"render", "job.prn", "--layers", "all", "-o", "out"}}) {
        const CliResult r = Run(args);
        EXPECT_EQ(r.nStatus, 1) << args[2];
        EXPECT_NE(r.sErr.find("job.prn: "), std::string::npos) << r.sErr;
    }
    EXPECT_EQ(FileBytes(PathOf("old.png")), "old");
    EXPECT_FALSE(fs::exists(PathOf("new.ppm")));
    EXPECT_TRUE(!fs::exists(PathOf("out")) || fs::is_empty(PathOf("out")));
}

} // namespace
