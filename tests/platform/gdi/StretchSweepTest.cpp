// Stretches of random sizes and offsets, many of them partly or wholly off either bitmap, against
// the plain per-pixel reference; every source format and both ways of drawing.
#include "tests/platform/gdi/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace gdi_test;

namespace {

struct SweepCase {
    const char* name;
    int bitCount;
    bool randomPalette;
    int mode;
    bool fromCallerMemory; // StretchDIBits instead of StretchBlt from a DIB section
};

void PrintTo(const SweepCase& c, std::ostream* os) {
    *os << c.name;
}

class StretchSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(StretchSweep, MatchesReference) {
    const SweepCase& c = GetParam();
    // Each instantiation mixes its fields into the seed, so every case has its own fixed sequence
    // and a failing round comes back on every run.
    Random random(0x5EED0000u + static_cast<std::uint64_t>(c.bitCount) * 31 +
                  static_cast<std::uint64_t>(c.mode) * 7 + (c.randomPalette ? 1 : 0) +
                  (c.fromCallerMemory ? 2 : 0));
    // The random calls run in a fixed order: image size, row order, pixels, canvas size, then
    // rectangles. Adding or moving a call changes every later round.
    for (int round = 0; round < 60; ++round) {
        TestImage image(random.Between(1, 37), random.Between(1, 29), c.bitCount,
                        random.Next() % 2 == 0);
        FillRandom(image, random, c.randomPalette);
        const int canvasW = random.Between(1, 24);
        const int canvasH = random.Between(1, 24);
        TestCanvas canvas(canvasW, canvasH);
        canvas.dc.SetStretchBltMode(c.mode);
        // Sizes down to -2 include zero and negative widths, for which ReferenceStretch leaves the
        // canvas as it was. Offsets reach past every edge of both bitmaps.
        const int w = random.Between(-2, 40);
        const int h = random.Between(-2, 40);
        const int x = random.Between(-30, canvasW + 4);
        const int y = random.Between(-30, canvasH + 4);
        const int wSrc = random.Between(-2, image.width + 6);
        const int hSrc = random.Between(-2, image.height + 6);
        const int xSrc = random.Between(-8, image.width + 2);
        const int ySrc = random.Between(-8, image.height + 2);

        // The reference starts from this snapshot, so untouched pixels must still be the sentinel
        // fill.
        const std::vector<COLORREF> before = canvas.Pixels();
        if (c.fromCallerMemory) {
            // The caller's padded bits and header go straight in, with no DIB section.
            StretchDIBits(canvas.dc.GetSafeHdc(), x, y, w, h, xSrc, ySrc, wSrc, hSrc,
                          image.bits.data(), image.info.Info(), DIB_RGB_COLORS, SRCCOPY);
        } else {
            // Scoped to this branch, so the section is deselected and freed every round.
            DibSource source(image);
            canvas.dc.StretchBlt(x, y, w, h, &source.dc, xSrc, ySrc, wSrc, hSrc, SRCCOPY);
        }
        // Only HALFTONE averages. COLORONCOLOR and BLACKONWHITE are expected to take the first
        // source pixel of each span.
        const auto expected = ReferenceStretch(before, canvasW, canvasH, image, x, y, w, h, xSrc,
                                               ySrc, wSrc, hSrc, c.mode == HALFTONE);
        // The message carries every random value needed to rebuild the failing round.
        ASSERT_EQ(canvas.Pixels(), expected)
            << "round " << round << ": image " << image.width << "x" << image.height << " onto "
            << canvasW << "x" << canvasH << ", dest (" << x << "," << y << " " << w << "x" << h
            << ") src (" << xSrc << "," << ySrc << " " << wSrc << "x" << hSrc << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, StretchSweep,
    ::testing::Values(SweepCase{"Grey8Halftone", 8, false, HALFTONE, false},
                      SweepCase{"Palette8Halftone", 8, true, HALFTONE, false},
                      SweepCase{"Palette8ColorOnColor", 8, true, COLORONCOLOR, false},
                      SweepCase{"Bgr24Halftone", 24, false, HALFTONE, false},
                      SweepCase{"Bgr24ColorOnColor", 24, false, COLORONCOLOR, false},
                      SweepCase{"Bgrx32Halftone", 32, false, HALFTONE, false},
                      SweepCase{"Bgrx32BlackOnWhite", 32, false, BLACKONWHITE, false},
                      SweepCase{"Grey8HalftoneFromMemory", 8, false, HALFTONE, true},
                      SweepCase{"Bgr24HalftoneFromMemory", 24, false, HALFTONE, true},
                      SweepCase{"Bgrx32ColorOnColorFromMemory", 32, false, COLORONCOLOR, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A palette of greys that is not the plain ramp is averaged through the palette.
TEST(StretchHalftone, GreyPaletteOtherThanRampIsAveragedThroughIt) {
    // Index i maps to grey 255 - i, the inverse of the ramp.
    TestImage image(4, 2, 8, true);
    for (int i = 0; i < 256; ++i)
        image.info.colors[i] = RGBQUAD{static_cast<BYTE>(255 - i), static_cast<BYTE>(255 - i),
                                       static_cast<BYTE>(255 - i), 0};
    // For 8-bit images Set stores the red channel as the index, so row 0 holds 0, 10, 20, 30 and
    // row 1 holds 1, 11, 21, 31.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            image.Set(x, y, RGB(x * 10 + y, 0, 0));
    TestCanvas canvas(2, 1);
    canvas.dc.SetStretchBltMode(HALFTONE);
    DibSource source(image);
    // Each target pixel covers a 2x2 block. Pixel 0 averages greys 255, 245, 254, 244: sum 998,
    // (998 + 2) / 4 = 250.
    canvas.dc.StretchBlt(0, 0, 2, 1, &source.dc, 0, 0, 4, 2, SRCCOPY);
    EXPECT_EQ(canvas.Pixels(), ReferenceStretch(std::vector<COLORREF>(2, kSentinel), 2, 1, image, 0,
                                                0, 2, 1, 0, 0, 4, 2, true));
    EXPECT_EQ(canvas.dc.GetPixel(0, 0), RGB(250, 250, 250)); // indices 0, 10, 1, 11 -> 255 - 5.5
}

// Sources large enough for the two-thread split, and spans tall enough to need wide accumulators.
struct LargeCase {
    const char* name;
    int width;
    int height;
    int bitCount;
    int destW;
    int destH;
};

void PrintTo(const LargeCase& c, std::ostream* os) {
    *os << c.name;
}

class StretchHalftoneLarge : public ::testing::TestWithParam<LargeCase> {};

TEST_P(StretchHalftoneLarge, MatchesReference) {
    const LargeCase& c = GetParam();
    // The fixed seed keeps these large images the same on every run.
    Random random(77);
    TestImage image(c.width, c.height, c.bitCount, true);
    FillRandom(image, random);
    // A one-pixel sentinel border around the target at (1, 1) must come out untouched.
    TestCanvas canvas(c.destW + 2, c.destH + 2);
    canvas.dc.SetStretchBltMode(HALFTONE);
    StretchDIBits(canvas.dc.GetSafeHdc(), 1, 1, c.destW, c.destH, 0, 0, c.width, c.height,
                  image.bits.data(), image.info.Info(), DIB_RGB_COLORS, SRCCOPY);
    const auto expected = ReferenceStretch(std::vector<COLORREF>(canvas.Pixels().size(), kSentinel),
                                           canvas.width, canvas.height, image, 1, 1, c.destW,
                                           c.destH, 0, 0, c.width, c.height, true);
    EXPECT_EQ(canvas.Pixels(), expected);
}

// For 3x700 into 2x2, column span 0 holds one column and span 1 holds two, each over 350 rows. So
// one channel sums up to 2 * 350 * 255 = 178500, past 16 bits.
INSTANTIATE_TEST_SUITE_P(Sizes, StretchHalftoneLarge,
                         ::testing::Values(LargeCase{"TwoThreadsBgr", 2900, 1000, 24, 37, 23},
                                           LargeCase{"TwoThreadsGrey", 9000, 1000, 8, 41, 9},
                                           LargeCase{"TallSpansNeed32BitSums", 3, 700, 24, 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
