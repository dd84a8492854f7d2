// The window DC and what reaches the screen: the DC is one object drawing on the client surface,
// the Qt widget shows that surface, and a black static paints itself when the system repaints it.
#include "platform/gdi/CDC.h"
#include "platform/qt/QtNativeWindow.h"
#include "platform/qt/QtPlatform.h"
#include "platform/window/CStatic.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Colour of an SS_BLACKRECT static's client area.
constexpr COLORREF kBlack = RGB(0, 0, 0);
// Colour a plain CWnd's client area shows when nothing is drawn on it.
constexpr COLORREF kFace = RGB(240, 240, 240);
// Drawing colour, distinct from both the black and the face colour.
constexpr COLORREF kRed = RGB(200, 10, 20);

class PaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_parent.Create(nullptr, "paint", WS_POPUP | WS_VISIBLE,
                                    CRect(50, 50, 250, 200), nullptr, 0));
        // The child sits at 10,10 in the parent's client area and has a 60x40 client area; the
        // pixel checks below rely on both.
        ASSERT_TRUE(m_black.Create("", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, CRect(10, 10, 70, 50),
                                   &m_parent, 1001));
    }

    // What the screen shows at a client point of the window, read back through Qt.
    static COLORREF ScreenPixel(CWnd& wnd, int x, int y) {
        QWidget* pWidget = QtNativeWindow::WidgetOf(wnd.m_hWnd);
        const QImage image = pWidget->grab().toImage();
        // grab() renders the widget together with its children, so a parent pixel under a child
        // shows the child.
        const QRgb rgb = image.pixel(x, y);
        return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
    }
    // Reads the window's drawing surface through its DC, without going through Qt's rendering.
    static COLORREF SurfacePixel(CWnd& wnd, int x, int y) { return wnd.GetDC()->GetPixel(x, y); }

    CWnd m_parent;
    CStatic m_black;
};

TEST_F(PaintTest, WindowDcIsTheSameObjectUntilReleased) {
    CDC* pDC = m_black.GetDC();
    ASSERT_NE(pDC, nullptr);
    EXPECT_EQ(m_black.GetDC(), pDC);
    CDC foreign;
    // A DC this window did not hand out is refused with 0; the window's own DC releases once with
    // 1, and a second release returns 0.
    EXPECT_EQ(m_black.ReleaseDC(&foreign), 0);
    EXPECT_EQ(m_black.ReleaseDC(pDC), 1);
    EXPECT_EQ(m_black.ReleaseDC(pDC), 0);
    CWnd none;
    // A CWnd with no window handle has no DC.
    EXPECT_EQ(none.GetDC(), nullptr);
}

TEST_F(PaintTest, WhatIsDrawnOnTheWindowDcIsWhatTheScreenShows) {
    CDC* pDC = m_black.GetDC();
    // Right and bottom edges are exclusive, so the fill covers x 5 to 8 and y 6 to 7, and 9,7 and
    // 4,6 stay black.
    pDC->FillSolidRect(CRect(5, 6, 9, 8), kRed);
    // Lets Qt process the update before the widget is grabbed.
    PumpEvents(1);
    EXPECT_EQ(ScreenPixel(m_black, 5, 6), kRed);
    EXPECT_EQ(ScreenPixel(m_black, 8, 7), kRed);
    EXPECT_EQ(ScreenPixel(m_black, 9, 7), kBlack);
    EXPECT_EQ(ScreenPixel(m_black, 4, 6), kBlack);
}

TEST_F(PaintTest, BlackStaticPaintsItselfAndAPlainWindowShowsTheFaceColour) {
    EXPECT_EQ(SurfacePixel(m_black, 0, 0), kBlack);
    // 59,39 is the last pixel of the 60x40 client area.
    EXPECT_EQ(SurfacePixel(m_black, 59, 39), kBlack);
    EXPECT_EQ(SurfacePixel(m_parent, 5, 5), kFace);
    EXPECT_EQ(ScreenPixel(m_parent, 5, 5), kFace);
    EXPECT_EQ(ScreenPixel(m_parent, 15, 15), kBlack); // the child on top of its parent
}

TEST_F(PaintTest, SystemRepaintAfterInvalidateRestoresTheStaticPainting) {
    m_black.GetDC()->FillSolidRect(CRect(0, 0, 60, 40), kRed);
    m_black.Invalidate();
    EXPECT_EQ(SurfacePixel(m_black, 3, 3), kRed); // WM_PAINT waits for the repaint
    // UpdateWindow sends the pending WM_PAINT now, and the static paints its whole client area
    // black again over the red.
    m_black.UpdateWindow();
    EXPECT_EQ(SurfacePixel(m_black, 3, 3), kBlack);
}

TEST_F(PaintTest, DrawingWithoutInvalidateSurvivesRepaintsOfTheScreen) {
    m_black.GetDC()->FillSolidRect(CRect(0, 0, 60, 40), kRed);
    // Repaints the Qt widgets without invalidating any window, so no WM_PAINT reaches the static
    // and its surface keeps the red.
    QtNativeWindow::WidgetOf(m_parent.m_hWnd)->repaint();
    PumpEvents(1);
    EXPECT_EQ(ScreenPixel(m_black, 3, 3), kRed);
}

TEST_F(PaintTest, ResizeKeepsTheDcAndPaintsTheNewArea) {
    CDC* pDC = m_black.GetDC();
    m_black.MoveWindow(10, 10, 90, 70);
    CRect rc;
    m_black.GetClientRect(&rc);
    EXPECT_EQ(rc, CRect(0, 0, 90, 70));
    EXPECT_EQ(m_black.GetDC(), pDC);
    EXPECT_EQ(pDC->GetPixel(89, 69), kBlack);
    // 90,69 lies one pixel past the new 90-wide client area, so the DC reports CLR_INVALID.
    EXPECT_EQ(pDC->GetPixel(90, 69), CLR_INVALID);
    pDC->FillSolidRect(CRect(80, 60, 90, 70), kRed);
    PumpEvents(1);
    EXPECT_EQ(ScreenPixel(m_black, 85, 65), kRed);
}

} // namespace
