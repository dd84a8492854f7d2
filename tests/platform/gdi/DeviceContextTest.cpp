// Device contexts and objects: selection and what it returns, object lifetime, modes, compatible
// and resource bitmaps, and drawing onto an attached surface.
#include "tests/platform/gdi/GdiTestSupport.h"

#include <gtest/gtest.h>

using namespace gdi_test;

namespace {

TEST(SelectObject, ReturnsWhatWasSelectedBefore) {
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen blue(PS_DASH, 1, RGB(0, 0, 255));
    // Each SelectObject overload returns what was in that slot before: the wrapper the caller
    // passed in, or a wrapper for the stock or default object the context started with.
    CPen* first = dc.SelectObject(&red);
    ASSERT_NE(first, nullptr); // the stock black pen a new DC starts with
    EXPECT_EQ(first->GetSafeHandle(), GetStockObject(BLACK_PEN));
    EXPECT_EQ(dc.SelectObject(&blue), &red);
    EXPECT_EQ(dc.SelectObject(first), &blue);

    CBrush brush(RGB(1, 2, 3));
    CBrush* firstBrush = dc.SelectObject(&brush);
    ASSERT_NE(firstBrush, nullptr);
    EXPECT_EQ(firstBrush->GetSafeHandle(), GetStockObject(WHITE_BRUSH));
    // Selecting a stock brush still hands back the user's CBrush, as a CGdiObject.
    CGdiObject* previous = dc.SelectStockObject(NULL_BRUSH);
    EXPECT_EQ(previous, &brush);

    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 3, 2));
    // A new context starts with a 1 x 1 default bitmap, as the width checked below shows.
    CBitmap* defaultBitmap = dc.SelectObject(&bitmap);
    ASSERT_NE(defaultBitmap, nullptr);
    BITMAP bm{};
    EXPECT_EQ(defaultBitmap->GetBitmap(&bm), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmWidth, 1);
    // Selecting the default back releases the bitmap from the context before the locals are
    // destroyed.
    EXPECT_EQ(dc.SelectObject(defaultBitmap), &bitmap);
}

TEST(SelectObject, ABitmapIsSelectedIntoOneContextAtATime) {
    TestCanvas first(2, 2);
    CDC second;
    second.CreateCompatibleDC(&first.dc);
    // The bitmap is already held by first.dc, so the selection fails and the fill below lands
    // nowhere in it.
    EXPECT_EQ(second.SelectObject(&first.bitmap), nullptr);
    second.FillSolidRect(0, 0, 2, 2, RGB(9, 9, 9));
    EXPECT_EQ(first.dc.GetPixel(0, 0), kSentinel);
}

// A bitmap deleted while selected stays drawable until the context lets it go, then is freed.
TEST(ObjectLifetime, BitmapDeletedWhileSelectedIsFreedOnDeselection) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* defaultBitmap = nullptr;
    HGDIOBJ handle = nullptr;
    {
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&dc, 2, 2);
        // Kept to check, once its wrapper is gone, that the bitmap was freed.
        handle = bitmap.m_hObject;
        defaultBitmap = dc.SelectObject(&bitmap);
    } // the owner goes away first
    dc.FillSolidRect(0, 0, 2, 2, RGB(4, 5, 6));
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(4, 5, 6));
    // No wrapper is left for the deleted bitmap, so nullptr comes back; the 1 x 1 default is
    // selected again, which puts (1, 1) out of range below.
    EXPECT_EQ(dc.SelectObject(defaultBitmap), nullptr); // it was freed on the way out
    EXPECT_EQ(GetObject(handle, sizeof(BITMAP), nullptr), 0);
    EXPECT_EQ(dc.GetPixel(1, 1), CLR_INVALID);
}

TEST(ObjectLifetime, StockAndStaleHandlesAreRefused) {
    // Stock objects cannot be deleted, and a CBrush made from one does not free it when destroyed.
    EXPECT_FALSE(DeleteObject(GetStockObject(NULL_BRUSH)));
    {
        CBrush hollow;
        ASSERT_TRUE(hollow.CreateStockObject(HOLLOW_BRUSH));
    }
    EXPECT_NE(GetStockObject(HOLLOW_BRUSH), nullptr);
    // An index with no stock object gives nullptr.
    EXPECT_EQ(GetStockObject(99), nullptr);

    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    ASSERT_NE(pen, nullptr);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(pen));
    // An unknown pen style gives no pen.
    EXPECT_EQ(CreatePen(42, 1, 0), nullptr);

    CBitmap owner;
    ASSERT_TRUE(owner.CreateCompatibleBitmap(nullptr, 1, 1));
    CBitmap other;
    EXPECT_FALSE(other.Attach(owner.m_hObject));               // one owner per handle
    EXPECT_FALSE(owner.CreateCompatibleBitmap(nullptr, 1, 1)); // already holds one
    EXPECT_EQ(CBitmap::FromHandle(owner.m_hObject), &owner);
    // FromHandle checks the type: a bitmap handle has no CPen.
    EXPECT_EQ(CPen::FromHandle(owner.m_hObject), nullptr);
}

TEST(ObjectLifetime, ContextsAreFoundFromTheirHandles) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    EXPECT_EQ(CDC::FromHandle(dc.GetSafeHdc()), &dc);
    HDC h = dc.Detach();
    // After Detach the context still exists and FromHandle finds a wrapper holding its handle;
    // only DeleteDC makes the handle unknown.
    CDC* wrapper = CDC::FromHandle(h);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->GetSafeHdc(), h);
    EXPECT_TRUE(DeleteDC(h));
    EXPECT_EQ(CDC::FromHandle(h), nullptr);
    EXPECT_FALSE(DeleteDC(h));
}

TEST(Modes, SettersReturnThePreviousValueAndRefuseUnknownOnes) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    EXPECT_EQ(dc.GetStretchBltMode(), BLACKONWHITE);
    EXPECT_EQ(dc.SetStretchBltMode(HALFTONE), BLACKONWHITE);
    // An unknown mode returns 0 and leaves HALFTONE in place, as the next call's return value
    // shows.
    EXPECT_EQ(dc.SetStretchBltMode(17), 0);
    EXPECT_EQ(dc.SetStretchBltMode(COLORONCOLOR), HALFTONE);
    EXPECT_EQ(dc.SetBkMode(TRANSPARENT), OPAQUE);
    // SetBkMode(0) is refused the same way and TRANSPARENT stays.
    EXPECT_EQ(dc.SetBkMode(0), 0);
    EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
    EXPECT_EQ(dc.SetTextColor(RGB(0, 255, 0)), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetTextColor(), RGB(0, 255, 0));
    CDC none;
    // A CDC with no handle reports failure: 0 for the mode, CLR_INVALID for the colour.
    EXPECT_EQ(none.SetStretchBltMode(HALFTONE), 0);
    EXPECT_EQ(none.SetTextColor(0), CLR_INVALID);
}

TEST(CompatibleBitmap, DescribesItselfAndRefusesBadSizes) {
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(nullptr, 7, 3));
    BITMAP bm{};
    ASSERT_EQ(bitmap.GetBitmap(&bm), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmWidth, 7);
    EXPECT_EQ(bm.bmHeight, 3);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // Compatible bitmaps are 32-bit: 7 pixels x 4 bytes = 28 bytes a row.
    EXPECT_EQ(bm.bmWidthBytes, 28);
    DIBSECTION ds{};
    // Not a DIB section, so even a DIBSECTION-sized buffer gets only the BITMAP part.
    EXPECT_EQ(GetObject(bitmap.m_hObject, sizeof(ds), &ds), static_cast<int>(sizeof(BITMAP)));

    // Zero width, negative height and 100000 x 100000, which is 10^10 pixels, are refused and
    // leave no handle.
    for (auto [w, h] : {std::pair{0, 3}, std::pair{3, -1}, std::pair{100000, 100000}}) {
        CBitmap bad;
        EXPECT_FALSE(bad.CreateCompatibleBitmap(nullptr, w, h)) << w << " x " << h;
        EXPECT_EQ(bad.m_hObject, nullptr);
    }
}

TEST(CompatibleBitmap, LoadsFromTheResourceTable) {
    PixelSurface image(3, 2);
    // Surface pixels are 0xAARRGGBB, so this one reads back as RGB(0x10, 0x20, 0x30) at (2, 1);
    // untouched pixels read as black.
    image.Row(1)[2] = 0xFF102030u;
    RegisterBitmapResource(4711, image);
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(4711));
    BITMAP bm{};
    bitmap.GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 2);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* previous = dc.SelectObject(&bitmap);
    EXPECT_EQ(dc.GetPixel(2, 1), RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 0, 0));
    // x = 3 is one past a width of 3.
    EXPECT_EQ(dc.GetPixel(3, 1), CLR_INVALID);
    dc.SelectObject(previous);

    CBitmap missing;
    // 4712 was never registered.
    EXPECT_FALSE(missing.LoadBitmap(4712));
}

// A window's client surface: what is drawn lands in its pixels, and each change is reported with
// the changed rectangle, clipped to the surface.
TEST(AttachedSurface, DrawsIntoTheSurfaceAndReportsChanges) {
    auto surface = std::make_shared<PixelSurface>(6, 4);
    std::vector<CRect> changes;
    CDC dc;
    dc.AttachSurface(surface, [&](const CRect& r) { changes.push_back(r); });
    ASSERT_NE(dc.GetSafeHdc(), nullptr);
    EXPECT_EQ(dc.GetSurface(), surface);

    // Covers x -2 to 2 and y -1 to 2, so only (0, 0, 2, 2) lies on the surface, and that is what
    // is reported.
    dc.FillSolidRect(-2, -1, 4, 3, RGB(0x11, 0x22, 0x33));
    EXPECT_EQ(surface->Row(1)[1], 0xFF112233u);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.back(), CRect(0, 0, 2, 2));

    TestCanvas source(3, 3, RGB(200, 0, 0));
    // 3 x 3 at (4, 2) runs past the right and bottom edges and is reported as (4, 2, 6, 4).
    dc.BitBlt(4, 2, 3, 3, &source.dc, 0, 0, SRCCOPY);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes.back(), CRect(4, 2, 6, 4));
    EXPECT_EQ(dc.GetPixel(5, 3), RGB(200, 0, 0));

    dc.Rectangle(10, 10, 12, 12); // off the surface: no change reported
    dc.FillSolidRect(0, 0, 0, 5, 0);
    EXPECT_EQ(changes.size(), 2u);

    // Detaching stops both drawing into the old surface and reporting changes.
    dc.AttachSurface(nullptr, nullptr);
    dc.FillSolidRect(0, 0, 6, 4, 0);
    EXPECT_EQ(surface->Row(1)[1], 0xFF112233u);
    EXPECT_EQ(changes.size(), 2u);
}

// A surface whose fields do not describe its buffer is not drawn on.
TEST(AttachedSurface, InconsistentSurfaceIsLeftAlone) {
    auto surface = std::make_shared<PixelSurface>(4, 4);
    surface->stride = 8; // rows would run past the buffer
    CDC dc;
    dc.AttachSurface(surface, nullptr);
    dc.FillSolidRect(0, 0, 4, 4, RGB(255, 255, 255));
    // A new surface is opaque black, and the refused fill left it so.
    EXPECT_EQ(surface->pixels[0], 0xFF000000u);
    EXPECT_EQ(dc.GetPixel(0, 0), CLR_INVALID);
}

} // namespace
