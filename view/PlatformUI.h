#pragma once
// The image view: a static control that composes its picture on an off-screen canvas through the
// owner's paint callback and copies the visible part onto its window. Offers wheel zoom about the
// cursor, right-button panning, left-button selection and a physical coordinate mapping.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GreyBitmapInfo.h"
#include "platform/window/CStatic.h"
#include "platform/window/MessageMap.h"
#include "view/MemoryCanvas.h"

#include <opencv2/core.hpp>
#include <opencv2/core/core_c.h>

#include <cstddef>
#include <cstdint>

// Draws the picture into the canvas DC; only the part inside the viewport reaches the screen.
using PaintCallback = void (*)(CDC* pDC, CPen* pPen1, CPen* pPen2, CBrush* pBrush1, CBrush* pBrush2,
                               CBrush* pBrush3, CRect rcView);
// Receives a finished selection in canvas pixels.
using SelectCallback = void (*)(CRect* pRect, bool bControlKey, bool bSingleClick);
using PhysPointCallback = void (*)(CPoint ptClient, double x, double y);
using PointCallback = void (*)(CPoint ptClient);

class PlatformUI : public CStatic {
    DECLARE_DYNAMIC(PlatformUI)

public:
    PlatformUI();
    ~PlatformUI() override;

    // Rendering and the paint pipeline.
    void SetCallbacks(UINT nTimerID, PaintCallback pfnPaint, SelectCallback pfnSelect,
                      PhysPointCallback pfnPhysPoint, PointCallback pfnPoint);
    void EnableZoom(bool bEnable) { m_bZoomEnabled = bEnable; }
    void SetDirty() { m_bDirty = true; }
    CDC* GetViewDC() const { return m_pViewDC; }
    void Refresh();
    void Render(CDC* pDC);
    void DrawImage(CDC* pDC, CRect rcDest, const cv::Mat& image);
    void DrawIplImage(CDC* pDC, CRect rcDest, IplImage image);
    void ShowImage(CRect rcDest, const cv::Mat& image);
    void ShowImage(const cv::Mat& image);
    // A new 8-bit image holding the DIB section's bytes, or null when the bitmap is not a DIB
    // section of 8, 16, 24 or 32 bits per pixel. The caller releases it with cvReleaseImage.
    IplImage* BitmapToImage(CBitmap* pBitmap);

    // Layout, zoom and physical coordinates.
    void UpdateCanvas();
    // Sets the zoom factor, held within 1.0 to 8.0; the layout follows on the next UpdateCanvas.
    void SetZoom(double dZoom);
    void SetPhysicalSize(double dHeight, double dWidth, bool bInteractive);
    void GetPixelsPerUnit(double* pX, double* pY) const;
    CPoint PhysicalToCanvas(double x, double y) const;
    void CanvasToPhysical(int x, int y, double* phyX, double* phyY) const;
    void DrawMarker(double x, double y, CDC* pDC, CPen* pPen, CBrush* pBrush);
    static double Distance(double x1, double y1, double x2, double y2);
    static bool IsOnSegment(double px, double py, double ax, double ay, double bx, double by,
                            double dTolerance);
    static bool IsOnSegment(CPoint p, CPoint a, CPoint b, int nTolerance);

    // Read-only state for owners that show it (zoom in a status line, the visible part).
    double GetZoom() const { return m_dZoom; }
    CRect GetViewport() const { return m_rcView; }
    CRect GetSelection() const { return m_rcSelect; }
    CSize GetCanvasSize() const { return m_canvas.GetSize(); }
    bool IsDirty() const { return m_bDirty; }

protected:
    void InitBitmapInfo();

    void OnTimer(UINT_PTR nIDEvent);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnMButtonDown(UINT nFlags, CPoint point);
    void OnMButtonUp(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    // True once UpdateCanvas has obtained the window DC and made the canvas.
    bool IsLaidOut() const { return m_pViewDC != nullptr && m_canvas.HasDC(); }
    // Copies the viewport of the canvas onto the window, leaving the outermost pixels alone.
    void CopyToScreen();
    // Copies the image into a fresh DIB section and stretches that.
    void StretchThroughDibSection(CDC* pDC, const CRect& rcDest, const IplImage& image,
                                  std::size_t nDibStride);
    // Moves the viewport by d, stopping at the canvas edges.
    void Pan(CPoint d);
    // Gives the window DC back to the control.
    void ReleaseViewDC();

    GreyBitmapInfo m_bmi;
    BITMAPINFO* m_pBmpInfo;
    CDC* m_pViewDC;
    MemoryCanvas m_canvas;
    CPen m_penRed;
    CPen m_penBlue;
    CPen m_penSelect;
    CBrush m_brushBack;
    CBrush m_brushRed;
    CBrush m_brushGreen;
    CBrush m_brushBlue;
    CBrush m_brushHollow;
    COLORREF m_crBack;
    COLORREF m_crRed;
    COLORREF m_crGreen;
    COLORREF m_crBlue;
    CRect m_rcClient;
    CRect m_rcScaled;
    CRect m_rcView;
    CRect m_rcSelect;
    CPoint m_ptDown;
    CPoint m_ptMove;
    double m_dCenterX;
    double m_dCenterY;
    double m_dZoom;
    double m_dPixPerUnitX;
    double m_dPixPerUnitY;
    double m_dPhysHeight;
    double m_dPhysWidth;
    std::uint32_t m_nTimerID;
    bool m_bLButtonDown;
    bool m_bSelecting;
    bool m_bRButtonDown;
    bool m_bInteractive;
    bool m_bDirty;
    bool m_bZoomEnabled;
    PointCallback m_pfnPoint;
    SelectCallback m_pfnSelect;
    PaintCallback m_pfnPaint;
    PhysPointCallback m_pfnPhysPoint;
};
