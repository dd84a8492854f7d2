// `separate`: a small image of known colours round trips through the file as RgbToCmyk gives.
#include "CliFixture.h"

#include "imageio/WholeFileReader.h"
#include "prn/CPrnFile.h"
#include "prn/DotCodes.h"
#include "reduce/Dither.h"
#include "tests/support/AvailableMemoryOverride.h"
#include "tests/support/FileBytes.h"

#include <opencv2/imgcodecs.hpp>

namespace {

// White, black, red, green, blue, a grey, two mixed colours and their neighbours, as B, G, R.
cv::Mat KnownColours() {
    // The colours are listed as B, G, R, the channel order OpenCV writes and reads, so index 2 is
    // the red one.
    const cv::Vec3b colours[] = {{255, 255, 255}, {0, 0, 0},       {0, 0, 255},    {0, 255, 0},
                                 {255, 0, 0},     {128, 128, 128}, {64, 128, 255}, {10, 20, 30}};
    cv::Mat image(2, 8, CV_8UC3);
    for (int x = 0; x < 8; ++x) {
        image.at<cv::Vec3b>(0, x) = colours[x];
        // The second row holds the same colours in reverse order, so every colour appears twice at
        // different places. A layer that had its rows or columns swapped would then fail to match.
        image.at<cv::Vec3b>(1, x) = colours[7 - x];
    }
    return image;
}

// Builds the expected layers in-process, the same way the tool does: the image is split into its
// planes and converted by RgbToCmyk. EXPECT_TRUE records a failed conversion but still returns
// whatever layers were produced.
std::vector<cv::Mat> Separated(const cv::Mat& image) {
    std::vector<cv::Mat> planes, layers;
    cv::split(image, planes);
    CPrnFile prnFile;
    EXPECT_TRUE(prnFile.RgbToCmyk(planes, layers));
    return layers;
}

// One run of `separate`: options are appended after the output path, nColorBit is the depth the
// file must declare, and bInvert says whether the expected layer values are flipped as 255 - v.
struct SeparateCase {
    const char* pName;
    std::vector<std::string> options;
    unsigned nColorBit;
    bool bInvert;
};

class SeparateRoundTripTest : public CliFixture,
                              public ::testing::WithParamInterface<SeparateCase> {};

// The PNG is lossless, so the tool sees exactly the pixels that Separated is given here, and the
// two separations can be compared value by value.
TEST_P(SeparateRoundTripTest, FileHoldsTheSeparationAtItsDepth) {
    const SeparateCase& c = GetParam();
    ASSERT_TRUE(cv::imwrite(PathOf("colours.png"), KnownColours()));
    std::vector<std::string> args = {"separate", "colours.png", "-o", "out.prn"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    CliResult run = Run(args);
    ASSERT_EQ(run.nStatus, 0) << run.sErr;

    PrnReadBack file = ReadPrnBack(PathOf("out.prn"));
    ASSERT_TRUE(file.bOk);
    // Four layers are expected whatever the options, because the conversion is to CMYK.
    EXPECT_EQ(file.nColor, 4);
    EXPECT_EQ(file.nColorBit, static_cast<int>(c.nColorBit));
    std::vector<cv::Mat> expected = Separated(KnownColours());
    for (int k = 0; k < 4; ++k) {
        // Assigning a cv::Mat shares its pixel data, so forEach below rewrites expected[k] in
        // place.
        cv::Mat layer = expected[k];
        layer.forEach<uchar>([&](uchar& v, const int*) {
            // In inverted cases a value of 0 becomes 255 and 255 becomes 0 before it is coded.
            const auto n = static_cast<uchar>(c.bInvert ? 255 - v : v);
            // Each value goes through the dot code of the depth and is read back. The comparison
            // therefore allows for the levels lost at 1, 2 or 4 bits, and at 8 bits it checks the
            // exact value.
            v = DotCodes::ReadBackValue(c.nColorBit, DotCodes::CodeOfDot(c.nColorBit, n));
        });
        EXPECT_TRUE(SameImage(file.layers[k], layer)) << "layer " << k << "\n"
                                                      << file.layers[k] << "\n"
                                                      << layer;
    }
}

// With no options the file must be 8 bits and not inverted; the other cases cover `--invert` and
// `--bits` separately and together.
const SeparateCase kSeparateCases[] = {
    {"EightBits", {}, 8, false},
    {"EightBitsInverted", {"--invert"}, 8, true},
    {"TwoBits", {"--bits", "2"}, 2, false},
    {"OneBitInverted", {"--bits", "1", "--invert"}, 1, true},
    {"FourBitsInverted", {"--bits", "4", "--invert"}, 4, true},
};

INSTANTIATE_TEST_SUITE_P(Depths, SeparateRoundTripTest, ::testing::ValuesIn(kSeparateCases),
                         [](const auto& info) { return std::string(info.param.pName); });

class SeparateCommandTest : public CliFixture {};

// `--dpi` takes either "x,y" or a single value used for both axes. Without the option the
// horizontal resolution is 720.
TEST_F(SeparateCommandTest, ResolutionIsWrittenAsGiven) {
    ASSERT_TRUE(cv::imwrite(PathOf("colours.png"), KnownColours()));
    ASSERT_EQ(Run({"separate", "colours.png", "-o", "a.prn", "--dpi", "300,600"}).nStatus, 0);
    PrnReadBack a = ReadPrnBack(PathOf("a.prn"));
    EXPECT_EQ(a.nDpiX, 300);
    EXPECT_EQ(a.nDpiY, 600);
    ASSERT_EQ(Run({"separate", "colours.png", "-o", "b.prn", "--dpi=1440"}).nStatus, 0);
    PrnReadBack b = ReadPrnBack(PathOf("b.prn"));
    EXPECT_EQ(b.nDpiX, 1440);
    EXPECT_EQ(b.nDpiY, 1440);
    ASSERT_EQ(Run({"separate", "colours.png", "-o", "c.prn"}).nStatus, 0);
    EXPECT_EQ(ReadPrnBack(PathOf("c.prn")).nDpiX, 720);
}

// The image is read by the tool and decoded from memory, a TIFF as any other format.
TEST_F(SeparateCommandTest, TiffInputIsDecodedFromMemory) {
    ASSERT_TRUE(cv::imwrite(PathOf("colours.tif"), KnownColours()));
    // Both files are written from the same pixels, so the two outputs can only differ if the TIFF
    // were decoded differently.
    ASSERT_TRUE(cv::imwrite(PathOf("colours.png"), KnownColours()));
    const CliResult r = Run({"separate", "colours.tif", "-o", "tif.prn"});
    ASSERT_EQ(r.nStatus, 0) << r.sErr;
    ASSERT_EQ(Run({"separate", "colours.png", "-o", "png.prn"}).nStatus, 0);
    // Byte-for-byte equality covers the header and the layers together.
    EXPECT_EQ(FileBytes(PathOf("tif.prn")), FileBytes(PathOf("png.prn")));
}

// What separate reads its image with: the whole file with plain reads, after the memory check.
class WholeFileReaderTest : public CliFixture {
protected:
    // The file is 1u << 20 = 1048576 bytes, the length that appears in the messages below.
    void SetUp() override { WriteBytes("image.bin", std::string(1u << 20, '\x5a')); }
};

// A file that shrinks between opening and reading is a read error, not a half-read image.
TEST_F(WholeFileReaderTest, FileThatShrankAfterOpeningIsAReadError) {
    WholeFileReader reader;
    // Open returns a problem only on failure, so an empty optional means the file was accepted.
    // The limit of 1u << 30 is far above the file's length and nothing extra is reserved.
    ASSERT_FALSE(reader.Open(PathOf("image.bin"), 1u << 30, 0));
    // The length is taken when the file is opened; Read compares against it later.
    EXPECT_EQ(reader.Length(), 1u << 20);
    // Shrinking the file after Open makes the read stop at 1000 bytes, well short of the length
    // recorded at opening.
    std::filesystem::resize_file(PathOf("image.bin"), 1000);
    std::vector<unsigned char> bytes;
    const std::optional<std::string> problem = reader.Read(bytes);
    ASSERT_TRUE(problem);
    EXPECT_EQ(*problem, "the file shrank while it was read (1000 bytes read, 1048576 when it was "
                        "opened)");
}

TEST_F(WholeFileReaderTest, FileThatGrewAfterOpeningIsRefused) {
    WholeFileReader reader;
    ASSERT_FALSE(reader.Open(PathOf("image.bin"), 1u << 30, 0));
    // The file grows to 2u << 20 = 2097152 bytes, more than was recorded at opening.
    std::filesystem::resize_file(PathOf("image.bin"), 2u << 20);
    std::vector<unsigned char> bytes;
    const std::optional<std::string> problem = reader.Read(bytes);
    ASSERT_TRUE(problem);
    EXPECT_EQ(*problem, "the file changed while it was read (2097152 bytes now, 1048576 when it "
                        "was opened)");
}

// The file's bytes and what is held beside them go through the memory check; a file longer than
// the decoder takes is refused by its length.
TEST_F(WholeFileReaderTest, RefusesWhatDoesNotFitBeforeReading) {
    {
        // Only 64 MiB is reported available while this block lasts; its braces restore the real
        // figure before the length check below.
        AvailableMemoryOverride memory(64u << 20);
        WholeFileReader reader;
        const std::optional<std::string> problem =
            reader.Open(PathOf("image.bin"), 1u << 30, 100u << 20);
        ASSERT_TRUE(problem);
        EXPECT_TRUE(Contains(*problem, "not enough memory to open this file: it needs 118.6 MB, "
                                       "64.0 MB available"))
            << *problem;
    }
    WholeFileReader reader;
    // A limit of 1000 bytes is below the file's 1048576 bytes, so Open refuses it on length alone,
    // without needing a memory figure.
    const std::optional<std::string> problem = reader.Open(PathOf("image.bin"), 1000, 0);
    ASSERT_TRUE(problem);
    EXPECT_EQ(*problem, "a file of 1048576 bytes is more than can be decoded (1000 bytes at most)");
}

class SeparateDitherTest : public CliFixture, public ::testing::WithParamInterface<int> {};

TEST_P(SeparateDitherTest, DitheringKeepsTheMeanInk) {
    // A smooth image; each dithered layer must carry the ink of the 8-bit separation.
    cv::Mat image(64, 96, CV_8UC3);
    // The values stay in range: blue rises to 2 x 95 = 190, green to 3 x 63 = 189, and red falls
    // from 200 to 105, giving a gradient in every channel.
    for (int y = 0; y < image.rows; ++y)
        for (int x = 0; x < image.cols; ++x)
            image.at<cv::Vec3b>(y, x) = cv::Vec3b(
                static_cast<uchar>(x * 2), static_cast<uchar>(y * 3), static_cast<uchar>(200 - x));
    ASSERT_TRUE(cv::imwrite(PathOf("smooth.png"), image));
    const std::string sBits = std::to_string(GetParam());
    ASSERT_EQ(Run({"separate", "smooth.png", "-o", "d.prn", "--bits", sBits, "--dither"}).nStatus,
              0);
    PrnReadBack file = ReadPrnBack(PathOf("d.prn"));
    ASSERT_TRUE(file.bOk);
    std::vector<cv::Mat> exact = Separated(image);
    for (int k = 0; k < 4; ++k) {
        cv::Mat clipped; // at 4 bits nothing above 240 can be written
        // The exact separation is capped at the largest value the depth can read back, since a
        // dithered layer can never go above it.
        cv::min(exact[k], ReadBackMax(static_cast<unsigned>(GetParam())), clipped);
        // Dithering moves single dots, so only each layer's mean is compared, within 1.0 on the 0
        // to 255 scale.
        EXPECT_NEAR(cv::mean(file.layers[k])[0], cv::mean(clipped)[0], 1.0) << "layer " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, SeparateDitherTest, ::testing::Values(1, 2, 4),
                         [](const auto& info) { return std::to_string(info.param) + "Bits"; });

// sHeader holds only the bytes of a header, and pWhy is the text that must follow "file: " in the
// error.
struct HugeImageCase {
    const char* pName;
    const char* pFile;
    std::string sHeader;
    const char* pWhy;
};

class SeparateHugeImageTest : public CliFixture,
                              public ::testing::WithParamInterface<HugeImageCase> {};

// Only a header declaring the size is written: the refusal comes from it, before decoding.
TEST_P(SeparateHugeImageTest, IsRefusedUpFrontNamingItsSizeAndTheLimit) {
    const HugeImageCase& c = GetParam();
    WriteBytes(c.pFile, c.sHeader);
    CliResult r = Run({"separate", c.pFile, "-o", "out.prn"});
    EXPECT_EQ(r.nStatus, 1);
    // The message must name the file and then give the reason.
    EXPECT_NE(r.sErr.find(std::string(c.pFile) + ": " + c.pWhy), std::string::npos) << r.sErr;
    // A refused image must leave no partial output behind.
    EXPECT_FALSE(std::filesystem::exists(PathOf("out.prn")));
}

// The PPM case exceeds the total of 1073741824 pixels by far. The PNG case is over it by just
// 32768 pixels (32768 x 32769 against 32768 x 32768), and its string is given a length because it
// contains NUL bytes. The PGM case has few pixels in total but is too wide on one side.
const HugeImageCase kHugeImageCases[] = {
    {"PpmBeyond2To31Pixels", "huge.ppm", "P6\n50000 50000\n255\n",
     "the image is 50000 x 50000 = 2500000000 pixels; at most 1073741824 pixels can be read"},
    {"PngJustBeyondTheLimit", "big.png",
     std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x80\0\0\0\x80\x01\x08\x02\0\0\0", 29),
     "the image is 32768 x 32769 = 1073774592 pixels; at most 1073741824"},
    {"PgmTooWide", "wide.pgm", "P5 2000000 1 255\n",
     "the image is 2000000 x 1 = 2000000 pixels; at most 1048576 x 1048576"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SeparateHugeImageTest, ::testing::ValuesIn(kHugeImageCases),
                         [](const auto& info) { return std::string(info.param.pName); });

} // namespace
