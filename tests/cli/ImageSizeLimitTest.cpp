// The size checks made before images are written or read, at their boundaries, and the
// dimensions read from image headers without decoding them.
#include "imageio/ImageSizeLimit.h"
#include "imageio/ImageDimensions.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <string>

namespace {

// 2 GiB less 1 MiB: the largest uncompressed image written.
constexpr std::uint64_t kLimit = (std::uint64_t{1} << 31) - (1u << 20);

struct WriteCase {
    const char* pName;
    const char* pExt;
    std::uint64_t nWidth;
    std::uint64_t nHeight;
    unsigned nChannels;
    bool bFits;
};

class ImageWriteSizeTest : public ::testing::TestWithParam<WriteCase> {};

// ImageWriteSizeProblem returns an optional message, empty when the image fits, so !problem must
// equal bFits; on a mismatch the message, or "fits", is printed.
TEST_P(ImageWriteSizeTest, RefusesExactlyWhatTheFormatCannotHold) {
    const WriteCase& c = GetParam();
    const auto problem = ImageWriteSizeProblem(c.pExt, c.nWidth, c.nHeight, c.nChannels);
    EXPECT_EQ(!problem, c.bFits) << problem.value_or("fits");
    if (problem) {
        // A refusal must name the size as "W x H" and the extension it was refused for.
        EXPECT_NE(problem->find(std::to_string(c.nWidth) + " x " + std::to_string(c.nHeight)),
                  std::string::npos)
            << *problem;
        EXPECT_NE(problem->find(c.pExt), std::string::npos) << *problem;
    }
}

// kLimit is 2^31 - 2^20 = 2146435072 bytes, and 2146435072 / 65536 = 32752 rows. The colour cases
// work the same way: 65536 x 10917 x 3 = 65536 x 32751 fits, while 32768 x 21846 x 3 = 2147549184
// does not. 2^40 x 2^40 x 3 overflows 64 bits, yet it must still be refused.
const WriteCase kWriteCases[] = {
    // 65536 x 32752 grey dots is the limit exactly; one more row is beyond it.
    {"GreyPgmAtTheLimit", ".pgm", 65536, kLimit / 65536, 1, true},
    {"GreyPgmOneRowBeyond", ".pgm", 65536, kLimit / 65536 + 1, 1, false},
    {"ColourPpmBeyond", ".ppm", 32768, 21846, 3, false},
    {"ColourPpmAtTheLimit", ".ppm", 65536, 10917, 3, true},
    // 65533 x 32753 bytes fit, but not with each row padded to 65536.
    {"BmpRowsPaddedToFourBytes", ".bmp", 65533, 32753, 1, false},
    {"BmpBeyond", ".bmp", 65536, 32769, 1, false},
    {"SizeBeyond64Bits", ".pgm", std::uint64_t{1} << 40, std::uint64_t{1} << 40, 3, false},
    // Compressed formats take images of any byte size.
    {"PngOfMoreThan2GiB", ".png", 65536, 32769, 3, true},
    {"TiffOfMoreThan2GiB", ".tif", 65536, 32769, 3, true},
    {"PngAtItsWidestSide", ".png", 1000000, 1, 1, true},
    {"PngTooWide", ".png", 1000001, 1, 1, false},
    {"JpegAtItsTallestSide", ".jpg", 1, 65500, 3, true},
    {"JpegTooTall", ".jpeg", 1, 65501, 3, false},
    {"WebpTooWide", ".webp", 16384, 1, 3, false},
};

// Each test is named by pName, so every pName must be unique and a valid test name.
INSTANTIATE_TEST_SUITE_P(Cases, ImageWriteSizeTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.pName); });

TEST(ImageReadSizeTest, RefusesMoreThanTheCodecsDecodeNamingSizeAndLimit) {
    // Every figure below assumes the default read limit of 2^30 pixels, which the
    // OPENCV_IO_MAX_IMAGE_* variables named in the message would change.
    ASSERT_EQ(MaxReadPixels(), std::uint64_t{1} << 30) << "run without OPENCV_IO_MAX_IMAGE_*";
    // 32768 x 32768 is exactly 2^30 and is accepted; one more row gives 1073774592 and is refused.
    EXPECT_FALSE(ImageReadSizeProblem(32768, 32768));
    const auto tooMany = ImageReadSizeProblem(32768, 32769);
    ASSERT_TRUE(tooMany);
    EXPECT_EQ(*tooMany, "the image is 32768 x 32769 = 1073774592 pixels; at most 1073741824 "
                        "pixels can be read");
    // A side over 2^20 = 1048576 is refused even though the pixel count, here 1048577, is far
    // below the limit.
    const auto tooWide = ImageReadSizeProblem(1048577, 1);
    ASSERT_TRUE(tooWide);
    EXPECT_NE(tooWide->find("at most 1048576 x 1048576"), std::string::npos) << *tooWide;
    // The product 2^66 overflows 64 bits and must still be refused.
    EXPECT_TRUE(ImageReadSizeProblem(std::uint64_t{1} << 33, std::uint64_t{1} << 33));
}

// Dimensions read from the header of an image the codecs wrote, or of hand-made header bytes.
struct DimensionCase {
    const char* pName;
    const char* pFile;
    std::string sBytes; // empty: the codecs write a 13 x 7 image as pFile
    std::uint64_t nWidth;
    std::uint64_t nHeight;
};

class ImageDimensionsTest : public ::testing::TestWithParam<DimensionCase> {};

TEST_P(ImageDimensionsTest, ReadsTheDeclaredWidthAndHeight) {
    const DimensionCase& c = GetParam();
    ScratchDir dir;
    const std::string sPath = dir.File(c.pFile);
    // The Mat has 7 rows of 13 columns, so the header must give width 13 and height 7.
    if (c.sBytes.empty())
        ASSERT_TRUE(cv::imwrite(sPath, cv::Mat(7, 13, CV_8UC3, cv::Scalar(1, 2, 3))));
    else
        std::ofstream(sPath, std::ios::binary) << c.sBytes;
    const auto dims = ReadImageDimensions(sPath);
    ASSERT_TRUE(dims);
    EXPECT_EQ(dims->nWidth, c.nWidth);
    EXPECT_EQ(dims->nHeight, c.nHeight);
}

// Builds bytes from ints cast one at a time to char, so that NULs and bytes above 127 can go into
// a header without ending a literal.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

// The hand-made headers declare sizes far beyond what their few bytes hold, and the reader must
// return them as declared. The PNM case checks that '#' comments between fields are skipped.
const DimensionCase kDimensionCases[] = {
    {"Png", "a.png", "", 13, 7},
    {"Bmp", "a.bmp", "", 13, 7},
    {"Tiff", "a.tif", "", 13, 7},
    {"Jpeg", "a.jpg", "", 13, 7},
    {"Ppm", "a.ppm", "", 13, 7},
    {"PnmHeaderWithComments", "a.pgm", "P5\n# made by hand\n50000 # wide\n 50000\n255\n", 50000,
     50000},
    {"PngDeclaringAHugeImage", "a.png",
     "\x89PNG\r\n\x1a\n" + Bytes({0, 0, 0, 13}) + "IHDR" + Bytes({0, 1, 0, 0, 0, 1, 0, 0, 8, 2}),
     65536, 65536},
    {"BmpStoredTopDown", "a.bmp",
     "BM" + std::string(12, '\0') + Bytes({40, 0, 0, 0, 0x10, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0xFF}), 16,
     16},
    {"BigEndianTiffWithLongValues", "a.tif",
     Bytes({'M', 'M', 0, 42, 0, 0, 0, 8, 0, 2, 1, 0, 0, 4, 0, 0,    0,
            1,   0,   1, 0,  0, 1, 1, 0, 4, 0, 0, 0, 1, 0, 0, 0xC3, 0x50}),
     65536, 50000},
};

INSTANTIATE_TEST_SUITE_P(Cases, ImageDimensionsTest, ::testing::ValuesIn(kDimensionCases),
                         [](const auto& info) { return std::string(info.param.pName); });

TEST(ImageDimensionsTest, UnknownOrCutShortHeadersGiveNothing) {
    ScratchDir dir;
    // The explicit length 10 keeps the embedded NULs. The cases are an unknown format, a PNM cut
    // off before its height, and a PNG signature with no IHDR.
    for (const std::string& sBytes : {std::string("GIF89a\x01\0\x01\0", 10), std::string("P6\n12"),
                                      std::string("\x89PNG\r\n\x1a\n\0\0", 10)}) {
        // The same path is rewritten on each pass.
        const std::string sPath = dir.File("odd");
        std::ofstream(sPath, std::ios::binary) << sBytes;
        EXPECT_FALSE(ReadImageDimensions(sPath)) << sBytes;
    }
    // A file that does not exist also gives an empty result, not an error.
    EXPECT_FALSE(ReadImageDimensions(dir.File("missing.png")));
}

} // namespace
