// DIB sections: layout of the rows (padding, order), what GetObject reports, the palette, and the
// headers that are refused.
#include "tests/platform/gdi/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace gdi_test;

namespace {

struct StrideCase {
    int width;
    int bitCount;
};

// Prints a case as width and bit count in gtest's messages.
void PrintTo(const StrideCase& c, std::ostream* os) {
    *os << c.width << " x " << c.bitCount << " bits";
}

// Gives names such as Width3Bits24.
std::string StrideName(const ::testing::TestParamInfo<StrideCase>& info) {
    return "Width" + std::to_string(info.param.width) + "Bits" +
           std::to_string(info.param.bitCount);
}

class DibStride : public ::testing::TestWithParam<StrideCase> {};

// Rows of every narrow width are padded to 4 bytes and drawn without shear; 8-bit pixels go
// through the grey ramp.
TEST_P(DibStride, RowsArePaddedAndDrawnWithoutShear) {
    const StrideCase c = GetParam();
    const int height = 3;
    TestImage image(c.width, height, c.bitCount, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < c.width; ++x)
            image.Set(x, y, RGB(10 * x + y, 50 + x, 100 + y));

    DibSource source(image);
    ASSERT_NE(source.pBits, nullptr);
    DIBSECTION ds{};
    // A DIB section fills the whole DIBSECTION, unlike a compatible bitmap, which fills only the
    // BITMAP part.
    ASSERT_EQ(GetObject(source.bitmap.m_hObject, sizeof(ds), &ds),
              static_cast<int>(sizeof(DIBSECTION)));
    // Bytes per row rounded up to 4: width 3 at 24 bits is 9 bytes, padded to 12; width 5 at 8
    // bits is 5, padded to 8.
    const int expectedStride = (c.width * c.bitCount / 8 + 3) / 4 * 4;
    EXPECT_EQ(ds.dsBm.bmWidthBytes, expectedStride);
    // The image size counts every padded row, e.g. 12 x 3 = 36 for width 3 at 24 bits.
    EXPECT_EQ(ds.dsBmih.biSizeImage, static_cast<DWORD>(expectedStride * height));

    TestCanvas canvas(c.width, height);
    ASSERT_TRUE(canvas.dc.BitBlt(0, 0, c.width, height, &source.dc, 0, 0, SRCCOPY));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < c.width; ++x) {
            // For 8 bits the expected colour has all three channels equal to the red value given
            // to Set.
            const COLORREF expected = c.bitCount == 8 ? RGB(10 * x + y, 10 * x + y, 10 * x + y)
                                                      : RGB(10 * x + y, 50 + x, 100 + y);
            EXPECT_EQ(canvas.dc.GetPixel(x, y), expected) << "x " << x << " y " << y;
        }
}

// Widths 1 to 5 give every remainder of the row length modulo 4 at both depths.
INSTANTIATE_TEST_SUITE_P(Widths, DibStride,
                         ::testing::Values(StrideCase{1, 8}, StrideCase{2, 8}, StrideCase{3, 8},
                                           StrideCase{4, 8}, StrideCase{5, 8}, StrideCase{1, 24},
                                           StrideCase{2, 24}, StrideCase{3, 24}, StrideCase{4, 24},
                                           StrideCase{5, 24}),
                         StrideName);

// The same memory is shown upside down by a bottom-up and a top-down header.
TEST(DibSection, RowOrderFollowsTheSignOfTheHeight) {
    for (bool topDown : {true, false}) {
        TestImage image(2, 3, 24, topDown);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 2; ++x)
                image.Set(x, y, RGB(y * 80, x * 80, 7));
        DibSource source(image);
        // The first row in memory is the top row only for a top-down bitmap.
        const auto* first = static_cast<const BYTE*>(source.pBits);
        // Byte 2 is the red of the first pixel in memory: image row 0 (red 0) for top-down, image
        // row 2 (red 160) for bottom-up.
        EXPECT_EQ(first[2], topDown ? 0 : 160) << (topDown ? "top-down" : "bottom-up");
        TestCanvas canvas(2, 3);
        canvas.dc.BitBlt(0, 0, 2, 3, &source.dc, 0, 0, SRCCOPY);
        // Drawn onto the canvas, both row orders give the same picture.
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(canvas.dc.GetPixel(1, y), RGB(y * 80, 80, 7))
                << (topDown ? "top-down" : "bottom-up");
    }
}

TEST(DibSection, GetObjectDescribesTheSection) {
    TestImage image(5, 4, 8, true);
    image.info.header.biClrUsed = 0; // 0 means a full palette
    void* pBits = nullptr;
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.Attach(
        CreateDIBSection(nullptr, image.info.Info(), DIB_RGB_COLORS, &pBits, nullptr, 0)));
    ASSERT_NE(pBits, nullptr);

    DIBSECTION ds{};
    ASSERT_EQ(GetObject(bitmap.m_hObject, sizeof(ds), &ds), static_cast<int>(sizeof(DIBSECTION)));
    EXPECT_EQ(ds.dsBm.bmWidth, 5);
    EXPECT_EQ(ds.dsBm.bmHeight, 4);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 8);
    EXPECT_EQ(ds.dsBm.bmPlanes, 1);
    EXPECT_EQ(ds.dsBm.bmBits, pBits);
    EXPECT_EQ(ds.dsBmih.biSize, sizeof(BITMAPINFOHEADER));
    EXPECT_EQ(ds.dsBmih.biWidth, 5);
    // A top-down section reports its height as negative.
    EXPECT_EQ(ds.dsBmih.biHeight, -4);
    EXPECT_EQ(ds.dsBmih.biBitCount, 8);
    EXPECT_EQ(ds.dsBmih.biClrUsed, 256u);
    // Rows of 5 bytes padded to 8, times 4 rows, give 32.
    EXPECT_EQ(ds.dsBmih.biSizeImage, 32u);
    // No file section was given, so none is reported.
    EXPECT_EQ(ds.dshSection, nullptr);

    // The memory starts zeroed, and a buffer of BITMAP size gets just the BITMAP.
    EXPECT_EQ(static_cast<const BYTE*>(pBits)[31], 0);
    BITMAP bm{};
    EXPECT_EQ(GetObject(bitmap.m_hObject, sizeof(bm), &bm), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmWidthBytes, 8);
    // With no buffer, GetObject returns the size it would fill.
    EXPECT_EQ(GetObject(bitmap.m_hObject, 0, nullptr), static_cast<int>(sizeof(DIBSECTION)));
    // One byte short of a BITMAP, nothing is written and 0 comes back.
    EXPECT_EQ(GetObject(bitmap.m_hObject, sizeof(BITMAP) - 1, &bm), 0);
}

TEST(DibSection, PaletteEntriesBeyondTheUsedCountAreBlack) {
    TestImage image(3, 1, 8, true);
    // Only the first two palette entries count, so index 2 is black although colors[2] is set.
    image.info.header.biClrUsed = 2;
    // RGBQUAD is blue, green, red, reserved: entry 0 is red and entry 1 blue.
    image.info.colors[0] = RGBQUAD{0, 0, 255, 0};
    image.info.colors[1] = RGBQUAD{255, 0, 0, 0};
    image.info.colors[2] = RGBQUAD{9, 9, 9, 0};
    image.Row(0)[0] = 0;
    image.Row(0)[1] = 1;
    image.Row(0)[2] = 2;
    DibSource source(image);
    TestCanvas canvas(3, 1);
    canvas.dc.BitBlt(0, 0, 3, 1, &source.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(canvas.dc.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(canvas.dc.GetPixel(1, 0), RGB(0, 0, 255));
    EXPECT_EQ(canvas.dc.GetPixel(2, 0), RGB(0, 0, 0));
}

// A 32-bit DIB section can be drawn on, bottom-up rows included; 8- and 24-bit ones cannot.
TEST(DibSection, ThirtyTwoBitSectionsAreDrawnOnOthersAreNot) {
    for (int bitCount : {32, 24, 8}) {
        TestImage image(4, 3, bitCount, false);
        // Zeroed first so any byte written by the fill shows.
        std::fill(image.bits.begin(), image.bits.end(), BYTE{0});
        DibSource target(image);
        // Covers pixels 1 and 2 of image row 0.
        target.dc.FillSolidRect(CRect(1, 0, 3, 1), RGB(200, 100, 50));
        const auto* bits = static_cast<const BYTE*>(target.pBits);
        const int stride = image.stride;
        if (bitCount == 32) {
            // Image row 0 is the last row in memory.
            const BYTE* row = bits + static_cast<std::size_t>(stride) * 2;
            // Pixel 1 starts at byte 4 and is stored blue, green, red.
            EXPECT_EQ(row[4], 50);
            EXPECT_EQ(row[5], 100);
            EXPECT_EQ(row[6], 200);
            // Pixel 0 lies outside the fill and stays zero.
            EXPECT_EQ(row[0], 0);
            EXPECT_EQ(target.dc.GetPixel(1, 0), RGB(200, 100, 50));
        } else {
            // For 24 and 8 bits every byte stays zero: the fill draws nothing there.
            for (std::size_t i = 0; i < image.bits.size(); ++i)
                ASSERT_EQ(bits[i], 0) << bitCount << "-bit byte " << i;
        }
    }
}

struct BadHeaderCase {
    const char* name;
    // Spoils one part of an otherwise valid 4 x 4 24-bit request: the header, the colour usage or
    // the section handle.
    void (*spoil)(GreyBitmapInfo&, UINT& usage, HANDLE& section);
};

void PrintTo(const BadHeaderCase& c, std::ostream* os) {
    *os << c.name;
}

class DibSectionRefuses : public ::testing::TestWithParam<BadHeaderCase> {};

TEST_P(DibSectionRefuses, BadHeader) {
    TestImage image(4, 4, 24, true);
    UINT usage = DIB_RGB_COLORS;
    HANDLE section = nullptr;
    GetParam().spoil(image.info, usage, section);
    // Starts non-null so the test sees the failure set it to nullptr.
    void* pBits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, image.info.Info(), usage, &pBits, section, 0), nullptr);
    EXPECT_EQ(pBits, nullptr);

    if (section) return; // drawing from memory takes no section
    // StretchDIBits refuses the same headers and leaves the canvas alone.
    TestCanvas canvas(4, 4);
    // A return of 0 means no scan lines were drawn.
    EXPECT_EQ(StretchDIBits(canvas.dc.GetSafeHdc(), 0, 0, 4, 4, 0, 0, 4, 4, image.bits.data(),
                            image.info.Info(), usage, SRCCOPY),
              0);
    EXPECT_EQ(canvas.dc.GetPixel(0, 0), kSentinel);
}

// Each case breaks one rule: 16 and 1 bits, a non-zero compression, zero or negative width, zero
// height, INT32_MIN height with no positive counterpart, two planes, a 12-byte header, palette
// indices and a file section are all refused. ImageSizeTooSmall: 4 x 4 at 24 bits needs rows of 12
// bytes, 48 in all, so 47 is one short.
INSTANTIATE_TEST_SUITE_P(
    Headers, DibSectionRefuses,
    ::testing::Values(
        BadHeaderCase{"SixteenBits",
                      [](GreyBitmapInfo& b, UINT&, HANDLE&) { b.header.biBitCount = 16; }},
        BadHeaderCase{"OneBit", [](GreyBitmapInfo& b, UINT&, HANDLE&) { b.header.biBitCount = 1; }},
        BadHeaderCase{"Compressed",
                      [](GreyBitmapInfo& b, UINT&, HANDLE&) { b.header.biCompression = 1; }},
        BadHeaderCase{"ZeroWidth", [](GreyBitmapInfo& b, UINT&, HANDLE&) { b.header.biWidth = 0; }},
        BadHeaderCase{"NegativeWidth",
                      [](GreyBitmapInfo& b, UINT&, HANDLE&) { b.header.biWidth = -4; }},
        BadHeaderCase{"ZeroHeight",
                      [](GreyBitmapInfo& b, UINT&, HANDLE&) { b.header.biHeight = 0; }},
        BadHeaderCase{"MostNegativeHeight",
                      [](GreyBitmapInfo& b, UINT&, HANDLE&) { b.header.biHeight = INT32_MIN; }},
        BadHeaderCase{"TwoPlanes",
                      [](GreyBitmapInfo& b, UINT&, HANDLE&) { b.header.biPlanes = 2; }},
        BadHeaderCase{"ShortHeader",
                      [](GreyBitmapInfo& b, UINT&, HANDLE&) { b.header.biSize = 12; }},
        BadHeaderCase{"PaletteTooLong",
                      [](GreyBitmapInfo& b, UINT&, HANDLE&) {
                          b.header.biBitCount = 8;
                          // 257 entries are more than an 8-bit index can reach.
                          b.header.biClrUsed = 257;
                      }},
        BadHeaderCase{"ImageSizeTooSmall",
                      [](GreyBitmapInfo& b, UINT&, HANDLE&) { b.header.biSizeImage = 47; }},
        BadHeaderCase{"Gigantic",
                      [](GreyBitmapInfo& b, UINT&, HANDLE&) {
                          // At this width even one row, 2147483647 pixels x 3 bytes, is past the
                          // int limit, and the image size far more so.
                          b.header.biWidth = 0x7FFFFFFF;
                          b.header.biHeight = 0x7FFFFFFF;
                      }},
        BadHeaderCase{"PaletteIndices",
                      [](GreyBitmapInfo&, UINT& usage, HANDLE&) { usage = DIB_PAL_COLORS; }},
        BadHeaderCase{"FileSection",
                      [](GreyBitmapInfo&, UINT&,
                         HANDLE& section) { section = reinterpret_cast<HANDLE>(8); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DibSection, NullHeaderIsRefused) {
    void* pBits = reinterpret_cast<void*>(1);
    // A null header is refused and pBits cleared, as with a bad one.
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &pBits, nullptr, 0), nullptr);
    EXPECT_EQ(pBits, nullptr);
}

} // namespace
