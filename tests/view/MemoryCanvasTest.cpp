// The off-screen canvas: creation, release, and drawing it onto another DC.
#include "view/MemoryCanvas.h"

#include <gtest/gtest.h>

namespace {
// Exercises MemoryCanvas against real memory DCs: an empty canvas, sizing with CreateForSize,
// replacing and failing to replace its bitmap, loading a registered bitmap resource, and copying
// the canvas onto a Target with Draw and DrawTransparent. Each test builds its own Target, used as
// the reference DC for creation or as the destination for drawing. CreateFromResource succeeds
// only for an ID registered beforehand with RegisterBitmapResource, so kResourceID + 1, never
// registered, stands for a missing resource.
constexpr UINT kResourceID = 4711;

// A 32-bit memory DC of the given size filled with one colour.
class Target {
public:
    Target(int nWidth, int nHeight, COLORREF color) {
        m_dc.CreateCompatibleDC(nullptr);
        m_bitmap.CreateCompatibleBitmap(&m_dc, nWidth, nHeight);
        // The bitmap is selected before the fill so that the fill lands on it rather than on the
        // DC's default bitmap.
        m_dc.SelectObject(&m_bitmap);
        m_dc.FillSolidRect(0, 0, nWidth, nHeight, color);
    }
    CDC* dc() { return &m_dc; }

private:
    CDC m_dc;
    CBitmap m_bitmap;
};
} // namespace

TEST(MemoryCanvas, StartsEmpty) {
    MemoryCanvas canvas;
    EXPECT_FALSE(canvas.HasDC());
    EXPECT_EQ(canvas.GetSize(), CSize(0, 0));
    Target target(2, 2, RGB(1, 2, 3));
    canvas.Draw(target.dc(), CRect(0, 0, 2, 2)); // nothing to draw, but the mode is set
    EXPECT_EQ(target.dc()->GetStretchBltMode(), COLORONCOLOR);
    EXPECT_EQ(target.dc()->GetPixel(0, 0), RGB(1, 2, 3));
}

TEST(MemoryCanvas, CreateForSizeMakesADrawableCanvas) {
    Target reference(1, 1, 0);
    MemoryCanvas canvas;
    ASSERT_EQ(canvas.CreateForSize(reference.dc(), 6, 4), 0);
    EXPECT_EQ(canvas.GetSize(), CSize(6, 4));
    EXPECT_EQ(canvas.GetMemDC()->GetBkMode(), TRANSPARENT);
    EXPECT_EQ(canvas.GetMemDC()->GetTextColor(), RGB(0, 255, 0));
    canvas.GetMemDC()->FillSolidRect(0, 0, 3, 4, RGB(200, 0, 0));
    canvas.GetMemDC()->FillSolidRect(3, 0, 3, 4, RGB(0, 0, 200));
    EXPECT_EQ(canvas.GetMemDC()->GetPixel(5, 3), RGB(0, 0, 200));

    Target target(12, 8, 0);
    canvas.Draw(target.dc(), CRect(0, 0, 12, 8)); // doubled, nearest pixel
    // Stretching 6 x 4 onto 12 x 8 maps target x 5 to canvas x 2, in the red half, and target x 6
    // to canvas x 3, in the blue half.
    EXPECT_EQ(target.dc()->GetPixel(5, 7), RGB(200, 0, 0));
    EXPECT_EQ(target.dc()->GetPixel(6, 0), RGB(0, 0, 200));
}

TEST(MemoryCanvas, RecreatingReplacesTheBitmap) {
    Target reference(1, 1, 0);
    MemoryCanvas canvas;
    ASSERT_EQ(canvas.CreateForSize(reference.dc(), 6, 4), 0);
    ASSERT_EQ(canvas.CreateForSize(reference.dc(), 3, 9), 0);
    EXPECT_EQ(canvas.GetSize(), CSize(3, 9));
    EXPECT_EQ(canvas.GetMemDC()->GetPixel(2, 8), RGB(0, 0, 0));
    // Column 3 lies outside the new 3-wide bitmap, so reading it fails, which shows that the 6 x 4
    // bitmap is gone.
    EXPECT_EQ(canvas.GetMemDC()->GetPixel(3, 0), CLR_INVALID);
}

// A failed creation reports it, keeps the last size and leaves a DC that draws nothing.
TEST(MemoryCanvas, FailedCreationLeavesNoBitmap) {
    Target reference(1, 1, 0);
    MemoryCanvas canvas;
    ASSERT_EQ(canvas.CreateForSize(reference.dc(), 6, 4), 0);
    EXPECT_LT(canvas.CreateForSize(reference.dc(), 0, 4), 0);
    EXPECT_EQ(canvas.GetSize(), CSize(6, 4));
    // The failed read shows that the earlier 6 x 4 bitmap was dropped and not kept.
    EXPECT_EQ(canvas.GetMemDC()->GetPixel(0, 0), CLR_INVALID);
    EXPECT_LT(canvas.CreateFromResource(reference.dc(), kResourceID + 1), 0);
    canvas.Release();
    EXPECT_FALSE(canvas.HasDC());
    EXPECT_EQ(canvas.GetSize(), CSize(6, 4)); // Release keeps the size
}

TEST(MemoryCanvas, CreateFromResourceTakesTheResourceSize) {
    PixelSurface image(5, 3);
    for (auto& pixel : image.pixels)
        pixel = 0xFF00FF00u;
    // Every pixel but the first is the green key colour, so only pixel (0, 0) survives
    // DrawTransparent.
    image.pixels[0] = 0xFFFF0000u;
    RegisterBitmapResource(kResourceID, image);
    Target reference(1, 1, 0);
    MemoryCanvas canvas;
    ASSERT_EQ(canvas.CreateFromResource(reference.dc(), kResourceID), 0);
    EXPECT_EQ(canvas.GetSize(), CSize(5, 3));
    EXPECT_EQ(canvas.GetMemDC()->GetPixel(0, 0), RGB(255, 0, 0));

    Target target(5, 3, RGB(9, 9, 9));
    canvas.DrawTransparent(target.dc(), CRect(0, 0, 5, 3), RGB(0, 255, 0));
    EXPECT_EQ(target.dc()->GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(target.dc()->GetPixel(4, 2), RGB(9, 9, 9)); // the key colour is left out
    EXPECT_EQ(target.dc()->GetStretchBltMode(), COLORONCOLOR);
}
