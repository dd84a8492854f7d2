// Decoding X window dumps for screenshots: the true-colour layouts a 24-bit server writes, and
// refusal of anything that does not describe itself consistently.
#include "tools/screenshot/XwdImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The defaults are a valid dump: 3 by 2 pixels of 32 bits, least significant byte first, 4 padding
// bytes per line and 2 colour entries; each refusal case changes one field.
struct XwdLayout {
    std::uint32_t nVersion = 7;
    std::uint32_t nFormat = 2; // ZPixmap
    std::uint32_t nWidth = 3;
    std::uint32_t nHeight = 2;
    std::uint32_t nByteOrder = 0; // LSBFirst
    std::uint32_t nBitsPerPixel = 32;
    // Line length is width times pixel bytes plus this: 3 × 4 + 4 = 16 bytes by default.
    std::uint32_t nExtraLineBytes = 4;
    std::uint32_t nVisualClass = 4; // TrueColor
    std::uint32_t nRedMask = 0xFF0000, nGreenMask = 0xFF00, nBlueMask = 0xFF;
    std::uint32_t nColors = 2;
    std::size_t nCutBytes = 0;        // bytes removed from the end
    std::uint32_t nHeaderSizeAdd = 0; // added to the honest header size
};

// Header words are always written most significant byte first; nByteOrder governs only the pixels.
void PutWord(Bytes& bytes, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The colour of test pixel (x, y) as 0xRRGGBB.
std::uint32_t PixelColour(std::uint32_t x, std::uint32_t y) {
    // Each channel stays below 256 for the 3 by 2 image and differs from the others, so a swap
    // shows: (1, 1) gives 47, 101, 63, that is 0x2F653F.
    return ((40 * x + 7) << 16) | ((90 * y + 11) << 8) | (20 * x + 30 * y + 13);
}

// Lays out 25 header words, the name with its NUL, 12 bytes per colour entry, then each line's
// pixels followed by its padding.
Bytes MakeXwd(const XwdLayout& layout) {
    const char name[] = "shot";
    const std::uint32_t nPixelBytes = layout.nBitsPerPixel / 8;
    const std::uint32_t nLineBytes = layout.nWidth * nPixelBytes + layout.nExtraLineBytes;
    Bytes bytes;
    // The header size counts the 100 bytes of words and the 5-byte name, 105 by default; the
    // bitmap bit order repeats the byte order and the window size repeats the image size.
    const std::uint32_t fields[25] = {static_cast<std::uint32_t>(100 + sizeof name) +
                                          layout.nHeaderSizeAdd,
                                      layout.nVersion,
                                      layout.nFormat,
                                      24,
                                      layout.nWidth,
                                      layout.nHeight,
                                      0,
                                      layout.nByteOrder,
                                      32,
                                      layout.nByteOrder,
                                      32,
                                      layout.nBitsPerPixel,
                                      nLineBytes,
                                      layout.nVisualClass,
                                      layout.nRedMask,
                                      layout.nGreenMask,
                                      layout.nBlueMask,
                                      8,
                                      256,
                                      layout.nColors,
                                      layout.nWidth,
                                      layout.nHeight,
                                      0,
                                      0,
                                      0};
    for (std::uint32_t field : fields)
        PutWord(bytes, field);
    bytes.insert(bytes.end(), name, name + sizeof name);
    // Colour entries are filler, so nColors only moves where the pixels begin: 2 entries put them
    // at 105 + 24 = 129.
    bytes.resize(bytes.size() + 12 * layout.nColors, 0xEE);
    for (std::uint32_t y = 0; y < layout.nHeight; ++y) {
        for (std::uint32_t x = 0; x < layout.nWidth; ++x) {
            const std::uint32_t pixel = PixelColour(x, y);
            for (std::uint32_t b = 0; b < nPixelBytes; ++b) {
                // At 32 bits, least significant first gives blue, green, red, 0 and most
                // significant first gives 0, red, green, blue; 24 bits give blue, green, red. The
                // nShift guard keeps shifts of 32 or more, undefined on a 32-bit value, out for
                // pixels wider than 4 bytes.
                const std::uint32_t nShift = 8 * (layout.nByteOrder == 1 ? nPixelBytes - 1 - b : b);
                bytes.push_back(static_cast<std::uint8_t>(nShift < 32 ? pixel >> nShift : 0));
            }
        }
        bytes.resize(bytes.size() + layout.nExtraLineBytes, 0x55);
    }
    // Clamped to the dump's size, so a larger cut leaves it empty rather than wrapping.
    bytes.resize(bytes.size() - std::min(layout.nCutBytes, bytes.size()));
    return bytes;
}

struct GoodCase {
    const char* name;
    std::uint32_t nByteOrder, nBitsPerPixel;
};

// Names the case in test listings.
void PrintTo(const GoodCase& c, std::ostream* os) {
    *os << c.name;
}

class XwdDecodeTest : public testing::TestWithParam<GoodCase> {};

TEST_P(XwdDecodeTest, GivesEveryPixelInBlueGreenRed) {
    XwdLayout layout;
    layout.nByteOrder = GetParam().nByteOrder;
    layout.nBitsPerPixel = GetParam().nBitsPerPixel;
    // The default layout with only byte order and pixel size changed, so every case must decode
    // the same 3 by 2 colours.
    const XwdDecodeResult result = DecodeXwd(MakeXwd(layout));
    ASSERT_TRUE(result.error.empty()) << result.error;
    ASSERT_EQ(result.image.type(), CV_8UC3);
    ASSERT_EQ(result.image.size(), cv::Size(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const std::uint32_t rgb = PixelColour(x, y);
            const cv::Vec3b bgr = result.image.at<cv::Vec3b>(y, x);
            // OpenCV's three channels are blue, green, red, so the expected vector takes the low
            // byte first.
            EXPECT_EQ(bgr, cv::Vec3b(rgb & 0xFF, (rgb >> 8) & 0xFF, rgb >> 16))
                << "at (" << x << ", " << y << ")";
        }
}

INSTANTIATE_TEST_SUITE_P(Layouts, XwdDecodeTest,
                         testing::Values(GoodCase{"LsbFirst32", 0, 32},
                                         GoodCase{"MsbFirst32", 1, 32},
                                         GoodCase{"LsbFirst24", 0, 24}),
                         [](const testing::TestParamInfo<GoodCase>& info) {
                             return std::string(info.param.name);
                         });

struct BadCase {
    const char* name;
    XwdLayout layout;
};

// Names the case in test listings.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class XwdRefusalTest : public testing::TestWithParam<BadCase> {};

TEST_P(XwdRefusalTest, RefusesWithAReason) {
    const XwdDecodeResult result = DecodeXwd(MakeXwd(GetParam().layout));
    EXPECT_TRUE(result.image.empty());
    EXPECT_FALSE(result.error.empty());
}

// A capture-less lambda converts to this function pointer; each refusal case is the valid default
// with only its change applied.
XwdLayout With(void (*change)(XwdLayout&)) {
    XwdLayout layout;
    change(layout);
    return layout;
}

// OneByteShort loses the last padding byte; HeaderOnly cuts 24 pixel, 8 padding, 24 colour and 5
// name bytes, leaving the 100 bytes of header words; HeaderSizeBeyondFile adds 2^30 to 105; in
// ColourTableBeyondFile the 32-bit product 12 × 0x40000000 wraps to 0, so the dump holds no table
// while its header claims 2^30 entries; SplitMask's green mask has bits that are not contiguous.
INSTANTIATE_TEST_SUITE_P(
    Dumps, XwdRefusalTest,
    testing::Values(
        BadCase{"OneByteShort", With([](XwdLayout& l) { l.nCutBytes = 1; })},
        BadCase{"HeaderOnly", With([](XwdLayout& l) { l.nCutBytes = 6 * 4 + 2 * 4 + 24 + 5; })},
        BadCase{"OtherVersion", With([](XwdLayout& l) { l.nVersion = 6; })},
        BadCase{"HeaderSizeBeyondFile", With([](XwdLayout& l) { l.nHeaderSizeAdd = 1u << 30; })},
        BadCase{"XYPixmap", With([](XwdLayout& l) { l.nFormat = 1; })},
        BadCase{"PseudoColour", With([](XwdLayout& l) { l.nVisualClass = 3; })},
        BadCase{"SixteenBits", With([](XwdLayout& l) { l.nBitsPerPixel = 16; })},
        BadCase{"NoRedMask", With([](XwdLayout& l) { l.nRedMask = 0; })},
        BadCase{"SplitMask", With([](XwdLayout& l) { l.nGreenMask = 0xF00F; })},
        BadCase{"ZeroWidth", With([](XwdLayout& l) { l.nWidth = 0; })},
        BadCase{"ColourTableBeyondFile", With([](XwdLayout& l) { l.nColors = 0x40000000; })},
        BadCase{"WidthBeyondX", With([](XwdLayout& l) {
                    // Pixels and padding stay consistent with the header, 40000 × 4 + 4 bytes on
                    // one line, yet the dump must be refused.
                    l.nWidth = 40000;
                    l.nHeight = 1;
                })}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(XwdDecode, RefusesLinesShorterThanTheirPixels) {
    Bytes bytes = MakeXwd(XwdLayout{});
    // bytes_per_line is word 12: claim 8 bytes for 3 pixels of 4 bytes.
    bytes[12 * 4 + 0] = 0;
    bytes[12 * 4 + 1] = 0;
    bytes[12 * 4 + 2] = 0;
    // The word is big-endian, so its last byte carries the value: 8, below the 3 × 4 = 12 bytes
    // the pixels need.
    bytes[12 * 4 + 3] = 8;
    const XwdDecodeResult result = DecodeXwd(bytes);
    EXPECT_TRUE(result.image.empty());
    EXPECT_FALSE(result.error.empty());
}

} // namespace
