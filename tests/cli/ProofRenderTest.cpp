// render --composite --profile: the proof littleCMS's own tool makes of the separated TIFF, dot
// for dot at every depth and for two intents; a reduced proof is the profile's colour of each
// pixel's mean inks; profiles that are not CMYK output profiles are refused before anything is
// written; PNG and TIFF say they are sRGB.
#include "CliFixture.h"
#include "color/ProofTransform.h"
#include "prn/DotCodes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <sstream>
#include <tiffio.h>

namespace {

// Four layers of random codes at the depth, in blocks so that every combination appears.
std::vector<cv::Mat> ProofLayers(unsigned nBits, int nWidth, int nHeight, std::uint64_t nSeed) {
    // The generator is seeded from the caller's number, so each test's layers are the same on
    // every run. For each dot a code is drawn uniformly from 0 to MaxCode(nBits); the +1 is there
    // because rng.uniform excludes its upper bound. ReadBackValue then turns the code into the
    // byte the layer holds.
    cv::RNG rng(nSeed);
    std::vector<cv::Mat> layers;
    for (int l = 0; l < 4; ++l) {
        cv::Mat layer(nHeight, nWidth, CV_8UC1);
        for (int y = 0; y < nHeight; ++y)
            for (int x = 0; x < nWidth; ++x)
                layer.at<std::uint8_t>(y, x) = DotCodes::ReadBackValue(
                    nBits, rng.uniform(0, static_cast<int>(DotCodes::MaxCode(nBits)) + 1));
        layers.push_back(layer);
    }
    return layers;
}

// Reads the file in binary so that no byte is changed. A file that cannot be opened gives an empty
// string, so a search in it finds nothing.
std::string ReadAll(const std::string& sPath) {
    std::ifstream in(sPath, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Each case pairs render's intent with the littleCMS intent number that tificc takes: 1 is
// relative colorimetric and 3 is absolute colorimetric.
struct TificcCase {
    const char* pszName;
    unsigned nBits;
    const char* pszIntent; // render's --intent
    const char* pszFlag;   // tificc's -t
};

// All four depths run with the relative intent; the absolute intent runs only at the lowest and
// highest depth.
const TificcCase kTificcCases[] = {
    {"one_bit_relative", 1, "relative", "-t1"},   {"two_bits_relative", 2, "relative", "-t1"},
    {"four_bits_relative", 4, "relative", "-t1"}, {"eight_bits_relative", 8, "relative", "-t1"},
    {"one_bit_absolute", 1, "absolute", "-t3"},   {"eight_bits_absolute", 8, "absolute", "-t3"},
};

class ProofTificcTest : public CliFixture, public testing::WithParamInterface<TificcCase> {};

TEST_P(ProofTificcTest, EqualsTheToolOfLittleCmsOnTheSeparatedTiff) {
    const TificcCase& c = GetParam();
    // The shell's `command -v` exits non-zero when tificc is not on the PATH, so the test is
    // skipped rather than failed.
    if (std::system("command -v tificc >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tificc (package liblcms2-utils) is not installed";
    // The depth also serves as the seed, so each depth gets its own random 70 x 40 layers.
    WritePrn("job.prn", ProofLayers(c.nBits, 70, 40, c.nBits), c.nBits);
    // The separated TIFF is tificc's input.
    ASSERT_EQ(Run({"render", "job.prn", "--separated", "-o", "job.tif"}).nStatus, 0);
    // tificc maps from the default CMYK profile to its built-in sRGB with the case's intent, and
    // -b asks for black point compensation. Paths are single-quoted for the shell, and tificc's
    // own output is discarded.
    const std::string sTificc = std::string("tificc -i ") + ProofTransform::DefaultProfilePath() +
                                " -o '*sRGB' " + c.pszFlag + " -b '" + PathOf("job.tif") + "' '" +
                                PathOf("tificc.tif") + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(sTificc.c_str()), 0) << sTificc;
    const CliResult r = Run({"render", "job.prn", "--composite", "--profile", "default", "--intent",
                             c.pszIntent, "-o", "proof.tif"});
    ASSERT_EQ(r.nStatus, 0) << r.sErr;
    // Both files are read unchanged, so neither is converted before the comparison.
    const cv::Mat expected = cv::imread(PathOf("tificc.tif"), cv::IMREAD_UNCHANGED);
    const cv::Mat proof = cv::imread(PathOf("proof.tif"), cv::IMREAD_UNCHANGED);
    ASSERT_EQ(proof.size(), expected.size());
    cv::Mat difference;
    cv::absdiff(proof, expected, difference);
    // reshape(1) spreads the channels into one, because countNonZero takes one channel only. Every
    // channel value must match exactly: no tolerance is allowed.
    EXPECT_EQ(cv::countNonZero(difference.reshape(1)), 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, ProofTificcTest, testing::ValuesIn(kTificcCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

class ProofRenderTest : public CliFixture {};

TEST_F(ProofRenderTest, AReducedProofIsTheProfilesColourOfEachPixelsMeanInks) {
    std::string sError;
    // The reference transform is built from default settings; if it cannot be built, sError says
    // why.
    const auto proof = ProofTransform::Make(ProofSettings{}, sError);
    ASSERT_TRUE(proof) << sError;
    for (const unsigned nBits : {1u, 8u}) { // stored bits counted as stored, and decoded dots
        SCOPED_TRACE(nBits);
        // The seed differs from the tificc cases and between the two depths.
        const std::vector<cv::Mat> layers = ProofLayers(nBits, 60, 40, 9 + nBits);
        WritePrn("job.prn", layers, nBits);
        // Half the dots each way: each pixel the mean of 2 x 2 dots.
        ASSERT_EQ(Run({"render", "job.prn", "--composite", "--profile", "default", "--scale", "0.5",
                       "-o", "proof.ppm"})
                      .nStatus,
                  0);
        const cv::Mat got = cv::imread(PathOf("proof.ppm"), cv::IMREAD_COLOR);
        // A scale of 0.5 takes the 60 x 40 dots to 30 x 20 pixels.
        ASSERT_EQ(got.size(), cv::Size(30, 20));
        // Counts wrong pixels, not wrong channels.
        int nWrong = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) {
                std::uint8_t cmyk[4], rgb[3];
                for (int k = 0; k < 4; ++k) {
                    int nSum = 0;
                    for (int v = 0; v < 2; ++v)
                        for (int u = 0; u < 2; ++u)
                            nSum += layers[static_cast<std::size_t>(k)].at<std::uint8_t>(2 * y + v,
                                                                                         2 * x + u);
                    // The mean of the 2 x 2 dots is rounded to the nearest value. For example,
                    // dots 255, 255, 0 and 0 sum to 510, and (510 + 2) / 4 gives 128.
                    cmyk[k] = static_cast<std::uint8_t>((nSum + 2) / 4);
                }
                proof->CmykToRgb(cmyk, rgb, 1);
                // OpenCV reads the pixel as BGR, so bgr[2] is compared with rgb[0].
                const cv::Vec3b bgr = got.at<cv::Vec3b>(y, x);
                nWrong += bgr[2] != rgb[0] || bgr[1] != rgb[1] || bgr[0] != rgb[2];
            }
        EXPECT_EQ(nWrong, 0);
    }
}

TEST_F(ProofRenderTest, ProfilesThatAreNotCmykOutputProfilesAreRefusedBeforeAnyWrite) {
    WritePrn("job.prn", ProofLayers(1, 20, 10, 1), 1);
    WriteBytes("text.icc", "this is not a profile");
    // The RGB profile is looked for beside the default profile. If it is not installed, its case
    // is skipped at the `continue` below.
    const std::string sRgb = std::filesystem::path(ProofTransform::DefaultProfilePath())
                                 .replace_filename("default_rgb.icc")
                                 .string();
    struct Refusal {
        std::string sProfile, sWhy;
    };
    for (const Refusal& refusal :
         {Refusal{"text.icc", "not an ICC profile"}, Refusal{"missing.icc", "cannot be opened"},
          Refusal{sRgb, "not a CMYK profile"}}) {
        SCOPED_TRACE(refusal.sProfile);
        if (refusal.sProfile == sRgb && !std::filesystem::exists(sRgb)) continue;
        const CliResult r = Run(
            {"render", "job.prn", "--composite", "--profile", refusal.sProfile, "-o", "proof.png"});
        // A profile that cannot be used gives status 1. The options misused below give status 2
        // instead.
        EXPECT_EQ(r.nStatus, 1);
        EXPECT_NE(r.sErr.find(refusal.sProfile), std::string::npos) << r.sErr;
        EXPECT_NE(r.sErr.find(refusal.sWhy), std::string::npos) << r.sErr;
        // The refusal happens before anything is written, so no proof exists.
        EXPECT_FALSE(std::filesystem::exists(PathOf("proof.png")));
    }
    // --profile goes only with --composite.
    EXPECT_EQ(
        Run({"render", "job.prn", "--layer", "0", "--profile", "default", "-o", "x.png"}).nStatus,
        2);
    // --intent without --profile is refused.
    EXPECT_EQ(
        Run({"render", "job.prn", "--composite", "--intent", "absolute", "-o", "x.png"}).nStatus,
        2);
    // An unknown intent name is refused.
    EXPECT_EQ(Run({"render", "job.prn", "--composite", "--profile", "default", "--intent", "vivid",
                   "-o", "x.png"})
                  .nStatus,
              2);
}

TEST_F(ProofRenderTest, AnExtraInkIsLaidOverWhereItHasInkAndLeftOutWithoutItsColour) {
    // Four process layers of light tints and an extra ink solid in one block.
    for (const unsigned nBits : {1u, 8u}) {
        SCOPED_TRACE(nBits);
        std::vector<cv::Mat> layers(5, cv::Mat(40, 60, CV_8UC1, cv::Scalar(0)));
        // The five Mats built from one value share a single buffer. The clone gives each layer its
        // own, so setTo on one layer leaves the others unchanged.
        for (cv::Mat& layer : layers)
            layer = layer.clone();
        // Layer 0 gets its lowest non-zero code over rows 0 to 19. Layer 4 gets its largest code
        // over the block of columns 30 to 49 and rows 10 to 29.
        layers[0](cv::Rect(0, 0, 60, 20)).setTo(DotCodes::ReadBackValue(nBits, 1));
        layers[4](cv::Rect(30, 10, 20, 20))
            .setTo(DotCodes::ReadBackValue(nBits, DotCodes::MaxCode(nBits)));
        WritePrn("job.prn", layers, nBits);
        // Without --spot, the fifth layer is reported as left out, but the proof is still written.
        const CliResult without =
            Run({"render", "job.prn", "--composite", "--profile", "default", "-o", "plain.ppm"});
        ASSERT_EQ(without.nStatus, 0);
        EXPECT_NE(without.sErr.find("extra ink layers 4 are left out"), std::string::npos)
            << without.sErr;
        const CliResult with = Run({"render", "job.prn", "--composite", "--profile", "default",
                                    "--spot", "4=48,68,48", "-o", "spot.ppm"});
        ASSERT_EQ(with.nStatus, 0) << with.sErr;
        EXPECT_EQ(with.sErr.find("left out"), std::string::npos) << with.sErr;
        const cv::Mat plain = cv::imread(PathOf("plain.ppm"), cv::IMREAD_COLOR);
        const cv::Mat spot = cv::imread(PathOf("spot.ppm"), cv::IMREAD_COLOR);
        ASSERT_EQ(spot.size(), plain.size());
        // Outside the block nothing changes; inside, the red solid darkens green and blue most.
        cv::Mat outside = spot.clone(), inside = spot(cv::Rect(30, 10, 20, 20));
        plain(cv::Rect(30, 10, 20, 20)).copyTo(outside(cv::Rect(30, 10, 20, 20)));
        EXPECT_EQ(cv::norm(outside, plain, cv::NORM_INF), 0);
        // At (row 35, column 40) every layer is 0, so the pixel is paper. inside (10, 10) is
        // spot's row 20, column 40: it lies in the solid block and below the tinted rows 0 to 19.
        const cv::Vec3b paper = plain.at<cv::Vec3b>(35, 40), red = inside.at<cv::Vec3b>(10, 10);
        EXPECT_LT(red[1] + 40, paper[1]); // green
        // The block's red channel stays within 40 of the paper's green value.
        EXPECT_GT(red[2] + 40, paper[1]); // red stays light
    }
    WritePrn("job.prn", std::vector<cv::Mat>(4, cv::Mat(4, 4, CV_8UC1, cv::Scalar(0))), 8);
    // The spot syntax is valid but the file has no layer 4, so the status is 1 rather than 2.
    EXPECT_EQ(Run({"render", "job.prn", "--composite", "--profile", "default", "--spot", "4=50,0,0",
                   "-o", "x.png"})
                  .nStatus,
              1); // no layer 4
    // These specs fail on their own text, whatever the file holds. They name layer 3, give 150 as
    // the first value, give two values, or name layer 4 twice. Each gives status 2.
    for (const char* pszBad : {"3=50,0,0", "4=150,0,0", "4=50,0", "4=1,2,3/4=1,2,3"})
        EXPECT_EQ(Run({"render", "job.prn", "--composite", "--profile", "default", "--spot", pszBad,
                       "-o", "x.png"})
                      .nStatus,
                  2)
            << pszBad;
}

TEST_F(ProofRenderTest, PngAndTiffSayTheyAreSrgb) {
    WritePrn("job.prn", ProofLayers(1, 20, 10, 2), 1);
    ASSERT_EQ(
        Run({"render", "job.prn", "--composite", "--profile", "default", "-o", "p.png"}).nStatus,
        0);
    // A PNG sRGB chunk's type is the four ASCII bytes "sRGB", so a plain byte search finds it.
    EXPECT_NE(ReadAll(PathOf("p.png")).find("sRGB"), std::string::npos);
    ASSERT_EQ(
        Run({"render", "job.prn", "--composite", "--profile", "default", "-o", "p.tif"}).nStatus,
        0);
    TIFF* pTiff = TIFFOpen(PathOf("p.tif").c_str(), "r");
    ASSERT_NE(pTiff, nullptr);
    std::uint32_t nBytes = 0;
    void* pProfile = nullptr;
    // TIFFGetField returns 1 only when the tag is present. It fills the profile's length and a
    // pointer into libtiff's own memory, which is valid until TIFFClose.
    EXPECT_EQ(TIFFGetField(pTiff, TIFFTAG_ICCPROFILE, &nBytes, &pProfile), 1);
    // An ICC header alone is 128 bytes, so a longer profile also carries tag data.
    EXPECT_GT(nBytes, 128u);
    TIFFClose(pTiff);
    // Today's composite stays unmarked.
    ASSERT_EQ(Run({"render", "job.prn", "--composite", "-o", "c.png"}).nStatus, 0);
    EXPECT_EQ(ReadAll(PathOf("c.png")).find("sRGB"), std::string::npos);
}

} // namespace
