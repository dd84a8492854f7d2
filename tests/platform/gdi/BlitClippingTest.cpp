// Blits clipped at every edge of the destination and of the source, against the per-pixel
// reference: BitBlt, StretchBlt (both modes) and TransparentBlt, and fills.
#include "tests/platform/gdi/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace gdi_test;

namespace {

// A 6 x 5 canvas and a 4 x 3 source; each case places the blit somewhere around them.
constexpr int kCanvasW = 6;
constexpr int kCanvasH = 5;
// 30 pixels, the size of the all-kSentinel canvas each reference is drawn into.
constexpr std::size_t kCanvasPixels = std::size_t{kCanvasW} * kCanvasH;
constexpr int kSourceW = 4;
constexpr int kSourceH = 3;

struct ClipCase {
    const char* name;
    int x, y, w, h;             // destination
    // Source origin and size; BitBlt ignores wSrc and hSrc and copies w by h.
    int xSrc, ySrc, wSrc, hSrc; // source (BitBlt uses w, h)
};

// Lets gtest print a case by its name.
void PrintTo(const ClipCase& c, std::ostream* os) {
    *os << c.name;
}

class BlitClipping : public ::testing::TestWithParam<ClipCase> {
protected:
    // Every source pixel differs, e.g. (2, 1) is RGB(90, 80, 200), so a blit that takes the wrong
    // source pixel shows in the comparison.
    BlitClipping() : image(kSourceW, kSourceH, 32, true) {
        for (int y = 0; y < kSourceH; ++y)
            for (int x = 0; x < kSourceW; ++x)
                image.Set(x, y, RGB(40 * x + 10, 60 * y + 20, 200));
        image.Set(1, 1, RGB(255, 0, 255)); // the transparent key
    }
    TestImage image;
};

TEST_P(BlitClipping, BitBlt) {
    const ClipCase& c = GetParam();
    TestCanvas canvas(kCanvasW, kCanvasH);
    DibSource source(image);
    canvas.dc.BitBlt(c.x, c.y, c.w, c.h, &source.dc, c.xSrc, c.ySrc, SRCCOPY);
    // The reference starts from a canvas all kSentinel, so any pixel outside the clipped blit must
    // stay untouched; the source size passed is w by h, so nothing is scaled.
    EXPECT_EQ(canvas.Pixels(),
              ReferenceStretch(std::vector<COLORREF>(kCanvasPixels, kSentinel), kCanvasW, kCanvasH,
                               image, c.x, c.y, c.w, c.h, c.xSrc, c.ySrc, c.w, c.h, false));
}

TEST_P(BlitClipping, StretchBltBothModes) {
    const ClipCase& c = GetParam();
    for (int mode : {HALFTONE, COLORONCOLOR}) {
        TestCanvas canvas(kCanvasW, kCanvasH);
        canvas.dc.SetStretchBltMode(mode);
        DibSource source(image);
        canvas.dc.StretchBlt(c.x, c.y, c.w, c.h, &source.dc, c.xSrc, c.ySrc, c.wSrc, c.hSrc,
                             SRCCOPY);
        // The reference averages only when told the mode is HALFTONE.
        EXPECT_EQ(canvas.Pixels(),
                  ReferenceStretch(std::vector<COLORREF>(kCanvasPixels, kSentinel), kCanvasW,
                                   kCanvasH, image, c.x, c.y, c.w, c.h, c.xSrc, c.ySrc, c.wSrc,
                                   c.hSrc, mode == HALFTONE))
            << (mode == HALFTONE ? "HALFTONE" : "COLORONCOLOR");
    }
}

// The key colour is left out whatever the stretch mode.
TEST_P(BlitClipping, TransparentBltLeavesTheKeyOut) {
    const ClipCase& c = GetParam();
    TestCanvas canvas(kCanvasW, kCanvasH);
    // HALFTONE is set, yet the reference is drawn with averaging off and the key colour left out.
    canvas.dc.SetStretchBltMode(HALFTONE);
    DibSource source(image);
    canvas.dc.TransparentBlt(c.x, c.y, c.w, c.h, &source.dc, c.xSrc, c.ySrc, c.wSrc, c.hSrc,
                             RGB(255, 0, 255));
    EXPECT_EQ(canvas.Pixels(),
              ReferenceStretch(std::vector<COLORREF>(kCanvasPixels, kSentinel), kCanvasW, kCanvasH,
                               image, c.x, c.y, c.w, c.h, c.xSrc, c.ySrc, c.wSrc, c.hSrc, false,
                               RGB(255, 0, 255)));
}

TEST_P(BlitClipping, FillSolidRect) {
    const ClipCase& c = GetParam();
    TestCanvas canvas(kCanvasW, kCanvasH);
    canvas.dc.FillSolidRect(c.x, c.y, c.w, c.h, RGB(9, 8, 7));
    for (int y = 0; y < kCanvasH; ++y)
        for (int x = 0; x < kCanvasW; ++x) {
            // The end is summed in 64 bits: for FarCoordinates, 2147483000 + 2000 = 2147485000
            // would overflow an int. Zero or negative sizes fill nothing.
            const bool inside = c.w > 0 && c.h > 0 && x >= c.x && x < std::int64_t{c.x} + c.w &&
                                y >= c.y && y < std::int64_t{c.y} + c.h;
            EXPECT_EQ(canvas.dc.GetPixel(x, y), inside ? RGB(9, 8, 7) : kSentinel) << x << "," << y;
        }
}

// Each case moves the destination or the source across an edge, e.g. DestPastLeft puts x at -2 so
// only canvas columns 0 and 1 are drawn, from source columns 2 and 3; the last two check that sums
// near the int limit do not wrap.
INSTANTIATE_TEST_SUITE_P(
    Edges, BlitClipping,
    ::testing::Values(ClipCase{"Inside", 1, 1, 4, 3, 0, 0, 4, 3},
                      ClipCase{"DestPastLeft", -2, 1, 4, 3, 0, 0, 4, 3},
                      ClipCase{"DestPastTop", 1, -2, 4, 3, 0, 0, 4, 3},
                      ClipCase{"DestPastRight", 4, 1, 4, 3, 0, 0, 4, 3},
                      ClipCase{"DestPastBottom", 1, 3, 4, 3, 0, 0, 4, 3},
                      ClipCase{"DestPastAllEdges", -3, -3, 12, 11, 0, 0, 4, 3},
                      ClipCase{"SourcePastLeft", 1, 1, 4, 3, -2, 0, 4, 3},
                      ClipCase{"SourcePastTop", 1, 1, 4, 3, 0, -2, 4, 3},
                      ClipCase{"SourcePastRight", 1, 1, 4, 3, 2, 0, 4, 3},
                      ClipCase{"SourcePastBottom", 1, 1, 4, 3, 0, 2, 4, 3},
                      ClipCase{"BothPastCorners", -1, -1, 5, 4, -1, -1, 5, 4},
                      ClipCase{"DestEntirelyOutside", 7, 0, 3, 3, 0, 0, 3, 3},
                      ClipCase{"DestEntirelyAbove", 0, -9, 3, 3, 0, 0, 3, 3},
                      ClipCase{"SourceEntirelyOutside", 0, 0, 3, 3, 5, 0, 3, 3},
                      ClipCase{"SourceEntirelyLeft", 0, 0, 3, 3, -4, 0, 3, 3},
                      ClipCase{"ShrinkPastEdges", -1, 2, 3, 4, -1, 0, 6, 5},
                      ClipCase{"EnlargePastEdges", -3, -1, 11, 7, 1, -1, 4, 3},
                      ClipCase{"ZeroWidth", 1, 1, 0, 3, 0, 0, 0, 3},
                      ClipCase{"NegativeHeight", 1, 1, 3, -2, 0, 0, 3, -2},
                      ClipCase{"FarCoordinates", 2147483000, 0, 2000, 3, 0, 0, 4, 3},
                      ClipCase{"HugeSize", -2147483000, -5, 2147483647, 2147483647, 0, 0, 4, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Copying a surface onto itself reads the pixels as they were before the copy.
TEST(BlitOverlap, ScrollWithinOneBitmap) {
    // Pixels start as red 0, 10, 20, 30, 40. A copy that read pixels it had already written, going
    // left to right, would fill columns 1 to 4 with 0 instead of 0, 10, 20, 30.
    TestCanvas canvas(5, 1);
    for (int x = 0; x < 5; ++x)
        canvas.dc.FillSolidRect(x, 0, 1, 1, RGB(x * 10, 0, 0));
    canvas.dc.BitBlt(1, 0, 4, 1, &canvas.dc, 0, 0, SRCCOPY);
    for (int x = 1; x < 5; ++x)
        EXPECT_EQ(canvas.dc.GetPixel(x, 0), RGB((x - 1) * 10, 0, 0));
    canvas.dc.SetStretchBltMode(HALFTONE);
    // Halves pixels 1 to 4 as the first blit left them, 0, 10, 20, 30, into two averaged pixels.
    canvas.dc.StretchBlt(0, 0, 2, 1, &canvas.dc, 1, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(canvas.dc.GetPixel(0, 0), RGB(5, 0, 0));  // (0 + 10) / 2, rounded
    EXPECT_EQ(canvas.dc.GetPixel(1, 0), RGB(25, 0, 0)); // (20 + 30) / 2
}

TEST(BlitRejects, OtherRasterOperationsAndMissingSource) {
    TestCanvas canvas(2, 2);
    TestImage image(2, 2, 24, true);
    DibSource source(image);
    // A raster operation other than SRCCOPY is refused.
    EXPECT_FALSE(canvas.dc.BitBlt(0, 0, 2, 2, &source.dc, 0, 0, 0x00EE0086));
    EXPECT_FALSE(canvas.dc.BitBlt(0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
    EXPECT_FALSE(canvas.dc.StretchBlt(0, 0, 2, 2, nullptr, 0, 0, 2, 2, SRCCOPY));
    EXPECT_FALSE(canvas.dc.TransparentBlt(0, 0, 2, 2, nullptr, 0, 0, 2, 2, 0));
    // A context with no handle is refused like a null source.
    CDC empty;
    EXPECT_FALSE(canvas.dc.BitBlt(0, 0, 2, 2, &empty, 0, 0, SRCCOPY));
    // None of the refused calls touched the canvas.
    EXPECT_EQ(canvas.dc.GetPixel(0, 0), kSentinel);
}

} // namespace
