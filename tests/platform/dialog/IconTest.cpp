// Icon resources, drawing them with their transparency, and the icon metrics.
#include "platform/dialog/Icons.h"
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

namespace {

constexpr UINT kIconID = 900;
// Pixels are 0xAARRGGBB: alpha FF here means fully opaque, and alpha 00 in kTransparent means
// fully transparent.
constexpr std::uint32_t kOpaqueRed = 0xFFFF0000u;
constexpr std::uint32_t kTransparent = 0x0000FF00u; // green, but fully transparent

// An nSize by nSize image with every pixel set to the same value.
PixelSurface Square(int nSize, std::uint32_t pixel) {
    PixelSurface image(nSize, nSize);
    std::fill(image.pixels.begin(), image.pixels.end(), pixel);
    return image;
}

// Registering the same ID again adds a size to the one existing handle. Loading always returns
// that handle. With no 48 x 48 image present, asking for 48 x 48 gives the 32-pixel image.
// Registering an existing size replaces it, so the count stays 2.
TEST(IconTest, OneHandlePerResourceWithEverySize) {
    RegisterIconResource(kIconID, Square(32, kOpaqueRed));
    RegisterIconResource(kIconID, Square(16, kOpaqueRed));
    HICON hIcon = LoadIconResource(kIconID);
    ASSERT_NE(hIcon, nullptr);
    EXPECT_EQ(LoadIconResource(kIconID), hIcon);
    ASSERT_NE(hIcon->Image(16, 16), nullptr);
    EXPECT_EQ(hIcon->Image(16, 16)->width, 16);
    EXPECT_EQ(hIcon->Image(48, 48)->width, 32);
    // Replacing a size keeps the handle.
    RegisterIconResource(kIconID, Square(32, kOpaqueRed));
    EXPECT_EQ(LoadIconResource(kIconID), hIcon);
    EXPECT_EQ(hIcon->images.size(), 2u);
    EXPECT_EQ(LoadIconResource(kIconID + 1), nullptr);
}

TEST(IconTest, DrawIconLeavesTransparentPixelsAlone) {
    PixelSurface image = Square(32, kOpaqueRed);
    // Makes the top-left 8 x 8 corner of the icon transparent.
    for (int y = 0; y < 8; ++y)
        std::fill(image.Row(y), image.Row(y) + 8, kTransparent);
    RegisterIconResource(kIconID + 2, image);

    // A memory DC with a 48 x 48 bitmap painted white, so any pixel the icon does not cover reads
    // as white.
    CDC screenDC;
    ASSERT_TRUE(screenDC.CreateCompatibleDC(nullptr));
    CBitmap target;
    ASSERT_TRUE(target.CreateCompatibleBitmap(&screenDC, 48, 48));
    screenDC.SelectObject(&target);
    screenDC.FillSolidRect(0, 0, 48, 48, RGB(255, 255, 255));
    ASSERT_TRUE(DrawIcon(&screenDC, 4, 6, LoadIconResource(kIconID + 2)));
    // The icon is drawn with its top-left at (4, 6). Icon pixel (20, 20) is red, the transparent
    // corner (2, 2) stays white, and (3, 20) left of the icon stays white. The last icon pixel
    // (31, 31) is red and (32, 32) just past it is white, so the icon is drawn at its natural 32 x
    // 32 size.
    EXPECT_EQ(screenDC.GetPixel(4 + 20, 6 + 20), RGB(255, 0, 0));
    EXPECT_EQ(screenDC.GetPixel(4 + 2, 6 + 2), RGB(255, 255, 255));
    EXPECT_EQ(screenDC.GetPixel(3, 20), RGB(255, 255, 255));
    EXPECT_EQ(screenDC.GetPixel(4 + 31, 6 + 31), RGB(255, 0, 0));
    EXPECT_EQ(screenDC.GetPixel(4 + 32, 6 + 32), RGB(255, 255, 255));
    // A null icon or a null DC makes DrawIcon return FALSE without drawing.
    EXPECT_FALSE(DrawIcon(&screenDC, 0, 0, nullptr));
    EXPECT_FALSE(DrawIcon(nullptr, 0, 0, LoadIconResource(kIconID + 2)));
}

TEST(IconTest, SystemMetricsOfIcons) {
    // Large icons are 32 pixels and small ones 16. An unknown metric index gives 0.
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    EXPECT_EQ(GetSystemMetrics(SM_CYICON), 32);
    EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
    EXPECT_EQ(GetSystemMetrics(-1), 0);
}

} // namespace
