// Previews: the size chosen for --fit and --scale, the area average against a plain reference,
// and halftones that become the grey they print as.
#include "CliFixture.h"

#include "reduce/AreaReducer.h"
#include "reduce/PreviewSize.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgcodecs.hpp>

namespace {

struct SizeCase {
    const char* pszName;
    std::uint32_t nWidth, nHeight;
    int nDpiX, nDpiY;
    std::uint32_t nBoxWidth, nBoxHeight;
    bool bSquareDots;
    double dScale; // 0: --fit
    std::uint32_t nExpectWidth, nExpectHeight;
};

class PreviewSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PreviewSizeTest, KeepsTheShapeInsideTheBox) {
    const SizeCase& c = GetParam();
    const PreviewSize size = c.dScale > 0 ? ScalePreview(c.nWidth, c.nHeight, c.dScale)
                                          : FitPreview(c.nWidth, c.nHeight, c.nDpiX, c.nDpiY,
                                                       c.nBoxWidth, c.nBoxHeight, c.bSquareDots);
    EXPECT_EQ(size.nWidth, c.nExpectWidth);
    EXPECT_EQ(size.nHeight, c.nExpectHeight);
}

const SizeCase kSizeCases[] = {
    {"WideJobInASquareBox", 12000, 9000, 720, 720, 1024, 1024, false, 0, 1024, 768},
    {"TallJobInAWideBox", 9000, 12000, 720, 720, 1000, 300, false, 0, 225, 300},
    // Dots twice as tall as wide: 200 x 100 dots print square.
    {"PrintedProportions", 200, 100, 720, 360, 50, 50, false, 0, 50, 50},
    {"SquareDots", 200, 100, 720, 360, 50, 50, true, 0, 50, 25},
    {"NoDpiCountsDots", 200, 100, 0, 360, 50, 50, false, 0, 50, 25},
    // Never more pixels than dots either way: the box shrinks to the job.
    {"BoxLargerThanTheJob", 40, 30, 600, 600, 1000, 1000, false, 0, 40, 30},
    {"PrintedShapeNeedsMoreRowsThanTheJobHas", 100, 100, 360, 720, 1000, 1000, false, 0, 100, 50},
    {"ThinJobKeepsOnePixel", 100000, 3, 720, 720, 100, 100, false, 0, 100, 1},
    {"ScaleAQuarter", 12000, 9000, 720, 720, 0, 0, false, 0.25, 3000, 2250},
    {"ScaleRoundsAndKeepsOnePixel", 10, 3, 720, 720, 0, 0, false, 0.1, 1, 1},
    {"ScaleOne", 7, 5, 720, 720, 0, 0, false, 1.0, 7, 5},
};

INSTANTIATE_TEST_SUITE_P(Cases, PreviewSizeTest, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

// The mean over each output pixel's area of the dots under it, each dot weighted by the area of
// it inside the pixel, computed directly from the geometry.
cv::Mat ReferenceReduce(const cv::Mat& image, int nOutWidth, int nOutHeight) {
    const int c = image.channels();
    const double dSx = double(image.cols) / nOutWidth, dSy = double(image.rows) / nOutHeight;
    cv::Mat out(nOutHeight, nOutWidth, image.type());
    for (int oy = 0; oy < nOutHeight; ++oy)
        for (int ox = 0; ox < nOutWidth; ++ox)
            for (int ch = 0; ch < c; ++ch) {
                long double ldSum = 0;
                for (int y = 0; y < image.rows; ++y) {
                    const double dH =
                        std::min(y + 1.0, (oy + 1) * dSy) - std::max(y + 0.0, oy * dSy);
                    if (dH <= 0) continue;
                    for (int x = 0; x < image.cols; ++x) {
                        const double dW =
                            std::min(x + 1.0, (ox + 1) * dSx) - std::max(x + 0.0, ox * dSx);
                        if (dW > 0) ldSum += dW * dH * image.ptr<std::uint8_t>(y)[x * c + ch];
                    }
                }
                out.ptr<std::uint8_t>(oy)[ox * c + ch] = static_cast<std::uint8_t>(
                    std::lround(static_cast<double>(ldSum / (dSx * dSy))));
            }
    return out;
}

struct ReduceCase {
    const char* pszName;
    int nWidth, nHeight, nChannels;
    int nOutWidth, nOutHeight;
    int nBandRows; // rows handed over at a time
};

class AreaReducerTest : public ::testing::TestWithParam<ReduceCase> {};

TEST_P(AreaReducerTest, MatchesAPlainAreaAverageWithinOneLevel) {
    const ReduceCase& c = GetParam();
    cv::Mat image(c.nHeight, c.nWidth, CV_8UC(c.nChannels));
    cv::RNG(5).fill(image, cv::RNG::UNIFORM, 0, 256);
    AreaReducer reducer(c.nWidth, c.nHeight, c.nOutWidth, c.nOutHeight, c.nChannels);
    cv::Mat out(c.nOutHeight, c.nOutWidth, image.type());
    int nOutRows = 0;
    for (int y = 0; y < c.nHeight; y += c.nBandRows) {
        const int nRows = std::min(c.nBandRows, c.nHeight - y);
        reducer.AddRows(
            nRows, [&](std::size_t i) { return image.ptr<std::uint8_t>(y + int(i)); },
            [&](const std::uint8_t* pRow) {
                ASSERT_LT(nOutRows, c.nOutHeight);
                std::copy(pRow, pRow + std::size_t(c.nOutWidth) * c.nChannels,
                          out.ptr<std::uint8_t>(nOutRows++));
            });
    }
    ASSERT_EQ(nOutRows, c.nOutHeight);
    EXPECT_LE(cv::norm(out, ReferenceReduce(image, c.nOutWidth, c.nOutHeight), cv::NORM_INF), 1);
}

const ReduceCase kReduceCases[] = {
    {"ExactQuarter", 64, 48, 1, 16, 12, 5},
    {"FractionalBothWays", 101, 67, 1, 10, 7, 3},
    {"ColourFractional", 97, 53, 3, 13, 11, 8},
    {"OneAxisOnly", 50, 40, 1, 50, 13, 40},
    {"AllToOnePixel", 33, 29, 3, 1, 1, 1},
    {"AlmostTheSameSize", 40, 40, 1, 39, 38, 7},
    // More rows a pixel than the column sums count before they are folded into wider ones.
    {"ManyRowsAPixel", 3, 1100, 2, 2, 3, 128},
    {"SameSize", 9, 5, 3, 9, 5, 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, AreaReducerTest, ::testing::ValuesIn(kReduceCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

class RenderPreviewTest : public CliFixture {};

// A 1-bit checkerboard of full and empty dots, seen at a whole number of dots a pixel each way,
// is a flat grey: any aliasing shows as stripes or moiré. (At a fractional number of dots a
// pixel the true area mean itself varies by a few levels.)
TEST_F(RenderPreviewTest, ACheckerboardBecomesFlatGrey) {
    std::vector<cv::Mat> layers;
    for (int k = 0; k < 4; ++k) {
        cv::Mat layer(96, 128, CV_8UC1);
        for (int y = 0; y < layer.rows; ++y)
            for (int x = 0; x < layer.cols; ++x)
                layer.at<std::uint8_t>(y, x) = k == 0 && (x + y) % 2 == 0 ? 255 : 0;
        layers.push_back(layer);
    }
    WritePrn("board.prn", layers, 1);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--layer", "0", "--scale", "0.25", "-o", "l.png"},
          std::vector<std::string>{"--layer", "0", "--fit", "32x32", "-o", "l.png"},
          std::vector<std::string>{"--composite", "--fit", "64x64", "-o", "c.ppm"}}) {
        std::vector<std::string> all{"render", "board.prn"};
        all.insert(all.end(), args.begin(), args.end());
        const CliResult r = Run(all);
        ASSERT_EQ(r.nStatus, 0) << r.sErr;
        const cv::Mat preview = cv::imread(PathOf(args.back()), cv::IMREAD_UNCHANGED);
        ASSERT_FALSE(preview.empty());
        double dMin = 0, dMax = 0;
        for (int ch = 0; ch < preview.channels(); ++ch) {
            cv::Mat plane;
            cv::extractChannel(preview, plane, ch);
            cv::minMaxLoc(plane, &dMin, &dMax);
            EXPECT_LE(dMax - dMin, 1) << args[2] << " channel " << ch;
        }
        if (preview.channels() == 1) {
            EXPECT_NEAR(dMin, 127.5, 1) << args[2];
        }
    }
}

TEST_F(RenderPreviewTest, PreviewSizeFollowsThePrintedShape) {
    WritePrn("job.prn", std::vector<cv::Mat>(4, cv::Mat(100, 200, CV_8UC1, cv::Scalar(9))), 8, 720,
             360);
    const CliResult fit =
        Run({"render", "job.prn", "--composite", "--fit", "50x50", "-o", "f.png"});
    ASSERT_EQ(fit.nStatus, 0) << fit.sErr;
    EXPECT_EQ(cv::imread(PathOf("f.png")).size(), cv::Size(50, 50));
    const CliResult dots = Run({"render", "job.prn", "--layers", "all", "--fit", "50x50",
                                "--square-dots", "--format", "bmp", "-o", "out"});
    ASSERT_EQ(dots.nStatus, 0) << dots.sErr;
    const cv::Mat layer = cv::imread(PathOf("out/job-layer3.bmp"), cv::IMREAD_GRAYSCALE);
    EXPECT_EQ(layer.size(), cv::Size(50, 25));
    EXPECT_EQ(cv::norm(layer, cv::Mat(25, 50, CV_8UC1, cv::Scalar(9)), cv::NORM_INF), 0);
}

TEST_F(RenderPreviewTest, BadPreviewOptionsAreUsageErrors) {
    WritePrn("job.prn", std::vector<cv::Mat>(1, cv::Mat(4, 4, CV_8UC1, cv::Scalar(9))));
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--scale", "0"},
                                                 {"--scale", "1.5"},
                                                 {"--scale", "x"},
                                                 {"--fit", "100"},
                                                 {"--fit", "0x10"},
                                                 {"--fit", "10x10", "--scale", "0.5"},
                                                 {"--square-dots"}}) {
        std::vector<std::string> all{"render", "job.prn", "--layer", "0", "-o", "p.png"};
        all.insert(all.end(), args.begin(), args.end());
        const CliResult r = Run(all);
        EXPECT_EQ(r.nStatus, 2) << args[0] << " " << r.sErr;
        EXPECT_FALSE(std::filesystem::exists(PathOf("p.png")));
    }
}

} // namespace

namespace {

// A reduced composite of one bit a dot, coloured from the stored bits, is the composite of the
// same dots stored at eight bits, coloured from decoded bytes: at widths that end inside a byte
// and stripes that start inside one.
TEST_F(RenderPreviewTest, OneBitCompositeIsTheEightBitCompositeOfTheSameDots) {
    std::vector<cv::Mat> layers;
    cv::RNG random(5);
    for (int k = 0; k < 4; ++k) {
        cv::Mat layer(77, 203, CV_8UC1);
        random.fill(layer, cv::RNG::UNIFORM, 0, 2);
        layers.push_back(layer * 255);
    }
    WritePrn("one.prn", layers, 1);
    WritePrn("eight.prn", layers, 8);
    for (const char* pszFit : {"50x30", "203x70", "7x5"}) {
        ASSERT_EQ(
            Run({"render", "one.prn", "--composite", "--fit", pszFit, "-o", "one.ppm"}).nStatus, 0);
        ASSERT_EQ(
            Run({"render", "eight.prn", "--composite", "--fit", pszFit, "-o", "eight.ppm"}).nStatus,
            0);
        const cv::Mat one = cv::imread(PathOf("one.ppm"), cv::IMREAD_UNCHANGED);
        const cv::Mat eight = cv::imread(PathOf("eight.ppm"), cv::IMREAD_UNCHANGED);
        ASSERT_FALSE(one.empty());
        ASSERT_EQ(one.size(), eight.size()) << pszFit;
        EXPECT_EQ(cv::norm(one, eight, cv::NORM_INF), 0) << pszFit;
    }
}

} // namespace

namespace {

// A file whose lines store fewer bytes than its width needs: the dots past them have no ink in
// the reduced composite as in the decoded one, and the next layer's bytes are not taken for them.
TEST_F(RenderPreviewTest, OneBitCompositeOfShortLinesIsTheDecodedComposite) {
    PrnHeader h = MakeHeader(100, 24, 4, 1);
    h.nLineBytes = 8; // 64 of the 100 dots
    std::string sBytes(reinterpret_cast<const char*>(&h), sizeof h);
    cv::Mat raster(1, static_cast<int>(h.nLineBytes * h.nColor * h.nHeight), CV_8UC1);
    cv::RNG(3).fill(raster, cv::RNG::UNIFORM, 0, 256);
    sBytes.append(reinterpret_cast<const char*>(raster.data), raster.total());
    WriteBytes("short.prn", sBytes);
    ASSERT_EQ(Run({"render", "short.prn", "--composite", "-o", "whole.ppm"}).nStatus, 0);
    const CliResult fit = Run(
        {"render", "short.prn", "--composite", "--fit", "10x10", "--square-dots", "-o", "fit.ppm"});
    ASSERT_EQ(fit.nStatus, 0) << fit.sErr;
    const cv::Mat whole = cv::imread(PathOf("whole.ppm"), cv::IMREAD_UNCHANGED);
    const cv::Mat preview = cv::imread(PathOf("fit.ppm"), cv::IMREAD_UNCHANGED);
    ASSERT_EQ(preview.size(), cv::Size(10, 2));
    AreaReducer reducer(100, 24, 10, 2, 3);
    cv::Mat expected(2, 10, CV_8UC3);
    int nRow = 0;
    reducer.AddRows(
        24, [&](std::size_t i) { return whole.ptr<std::uint8_t>(static_cast<int>(i)); },
        [&](const std::uint8_t* pRow) {
            std::copy(pRow, pRow + 30, expected.ptr<std::uint8_t>(nRow++));
        });
    EXPECT_EQ(cv::norm(preview, expected, cv::NORM_INF), 0);
}

} // namespace
