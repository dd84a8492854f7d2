// The paint pipeline of the image view: construction, rendering, the copy to the screen, the
// redraw timer and the drawing of OpenCV images through device-independent bitmaps.
#include "view/PlatformUI.h"

#include "platform/base/CheckedSize.h"
#include "platform/base/Truncate.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace {
// Period of the view's own redraw timer.
constexpr UINT kTimerPeriodMs = 50;

// Restarts the view's timer when a frame is done, even when the paint callback threw.
class TimerRestart {
public:
    TimerRestart(CWnd* pWnd, UINT_PTR nID) : m_pWnd(pWnd), m_nID(nID) {}
    ~TimerRestart() { m_pWnd->SetTimer(m_nID, kTimerPeriodMs, nullptr); }
    TimerRestart(const TimerRestart&) = delete;
    TimerRestart& operator=(const TimerRestart&) = delete;

private:
    CWnd* m_pWnd;
    UINT_PTR m_nID;
};
} // namespace

IMPLEMENT_DYNAMIC(PlatformUI, CStatic)

BEGIN_MESSAGE_MAP(PlatformUI, CStatic)
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MBUTTONDOWN()
ON_WM_MBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_DESTROY()
END_MESSAGE_MAP()

PlatformUI::PlatformUI()
    : m_bmi{}, m_pBmpInfo(nullptr), m_pViewDC(nullptr), m_penRed(PS_SOLID, 1, RGB(255, 0, 0)),
      m_penBlue(PS_SOLID, 1, RGB(0, 0, 255)), m_penSelect(PS_DASH, 1, RGB(255, 0, 255)),
      m_crBack(RGB(19, 27, 38)), m_crRed(RGB(255, 0, 0)), m_crGreen(RGB(0, 255, 0)),
      m_crBlue(RGB(0, 0, 255)), m_dCenterX(0.0), m_dCenterY(0.0), m_dZoom(1.0), m_dPixPerUnitX(0.0),
      m_dPixPerUnitY(0.0), m_dPhysHeight(130.0), m_dPhysWidth(220.0), m_nTimerID(0),
      m_bLButtonDown(false), m_bSelecting(false), m_bRButtonDown(false), m_bInteractive(true),
      m_bDirty(true), m_bZoomEnabled(false), m_pfnPoint(nullptr), m_pfnSelect(nullptr),
      m_pfnPaint(nullptr), m_pfnPhysPoint(nullptr) {
    m_brushBack.CreateSolidBrush(m_crBack);
    m_brushRed.CreateSolidBrush(m_crRed);
    m_brushGreen.CreateSolidBrush(m_crGreen);
    m_brushBlue.CreateSolidBrush(m_crBlue);
    m_brushHollow.CreateStockObject(NULL_BRUSH);
    InitBitmapInfo();
}

PlatformUI::~PlatformUI() {
    // The canvas DC goes first, so that no pen or brush is deleted while selected into it.
    m_canvas.Release();
    if (GetSafeHwnd() != nullptr) ReleaseViewDC();
}

void PlatformUI::InitBitmapInfo() {
    // The size and depth are set for each image drawn.
    m_bmi = GreyBitmapInfo::Make(0, 0, 8);
    m_pBmpInfo = m_bmi.Info();
}

void PlatformUI::SetCallbacks(UINT nTimerID, PaintCallback pfnPaint, SelectCallback pfnSelect,
                              PhysPointCallback pfnPhysPoint, PointCallback pfnPoint) {
    ModifyStyle(0, SS_NOTIFY);
    SetFocus();
    // The identifier is kept only for a timer that runs: a view whose timer could not start
    // (no window yet) goes on drawing on demand instead of never.
    if (nTimerID != 0 && m_nTimerID == 0 && SetTimer(nTimerID, kTimerPeriodMs, nullptr) != 0)
        m_nTimerID = nTimerID;
    m_pfnPaint = pfnPaint;
    m_pfnSelect = pfnSelect;
    m_pfnPhysPoint = pfnPhysPoint;
    m_pfnPoint = pfnPoint;
}

void PlatformUI::Refresh() {
    if (m_nTimerID != 0 || !m_bDirty || !IsLaidOut()) return;
    Render(m_canvas.GetMemDC());
    CopyToScreen();
    m_bDirty = false;
}

void PlatformUI::Render(CDC* pDC) {
    if (pDC == nullptr) return;
    const int nWidth = TruncToInt(m_rcView.Width() * m_dZoom);
    const int nHeight = TruncToInt(m_rcView.Height() * m_dZoom);
    pDC->FillSolidRect(0, 0, nWidth, nHeight, m_crBack);
    CPen* pOldPen = pDC->SelectObject(&m_penBlue);
    pDC->SelectObject(&m_brushHollow);
    if (m_bInteractive) {
        pDC->SelectObject(&m_brushBlue);
        if (m_pfnPaint != nullptr)
            m_pfnPaint(pDC, &m_penRed, &m_penBlue, &m_brushRed, &m_brushGreen, &m_brushBlue,
                       m_rcView);
        if (m_bSelecting) {
            pDC->SelectObject(&m_brushHollow);
            pDC->SelectObject(&m_penSelect);
            pDC->Rectangle(m_rcSelect);
        }
        if (pOldPen != nullptr) pDC->SelectObject(pOldPen);
    } else if (m_pfnPaint != nullptr) {
        m_pfnPaint(pDC, &m_penRed, &m_penBlue, &m_brushBlue, &m_brushGreen, &m_brushBack, m_rcView);
    }
}

void PlatformUI::CopyToScreen() {
    const int nWidth = m_rcClient.Width() - 2;
    const int nHeight = m_rcClient.Height() - 2;
    if (nWidth <= 0 || nHeight <= 0) return;
    m_pViewDC->BitBlt(m_rcClient.left + 1, m_rcClient.top + 1, nWidth, nHeight, m_canvas.GetMemDC(),
                      m_rcView.left + 1, m_rcView.top + 1, SRCCOPY);
}

void PlatformUI::OnTimer(UINT_PTR nIDEvent) {
    CWnd* pParent = GetParent();
    if ((pParent != nullptr && !pParent->IsWindowVisible()) || !IsWindowVisible()) return;
    if (m_nTimerID != 0 && nIDEvent == m_nTimerID) {
        KillTimer(m_nTimerID);
        TimerRestart restart(this, m_nTimerID);
        if (m_bDirty && IsLaidOut()) {
            // Cleared first: a frame whose paint callback throws is not retried on every tick.
            m_bDirty = false;
            Render(m_canvas.GetMemDC());
            CopyToScreen();
        }
    }
    CStatic::OnTimer(nIDEvent);
}

void PlatformUI::OnDestroy() {
    ReleaseViewDC();
    CStatic::OnDestroy();
}

void PlatformUI::ReleaseViewDC() {
    if (m_pViewDC == nullptr) return;
    ReleaseDC(m_pViewDC);
    m_pViewDC = nullptr;
}

void PlatformUI::DrawImage(CDC* pDC, CRect rcDest, const cv::Mat& image) {
    // Only a plain two-dimensional image can be drawn; anything else draws nothing.
    if (image.data == nullptr || image.empty() || image.dims != 2) return;
    if (image.depth() != CV_8U || image.step[0] > static_cast<std::size_t>(INT_MAX)) return;
    // The header is filled here rather than by the library, which refuses an image of 2^31 bytes
    // or more because it sizes the whole image in `int`; the drawing uses only the row fields.
    IplImage tempImage{};
    tempImage.nSize = sizeof(IplImage);
    tempImage.nChannels = image.channels();
    tempImage.depth = IPL_DEPTH_8U;
    tempImage.dataOrder = IPL_DATA_ORDER_PIXEL;
    tempImage.origin = IPL_ORIGIN_TL;
    tempImage.align = IPL_ALIGN_QWORD;
    tempImage.width = image.cols;
    tempImage.height = image.rows;
    tempImage.widthStep = static_cast<int>(image.step[0]);
    const std::uint64_t nBytes = std::uint64_t{image.step[0]} * std::uint64_t(image.rows);
    tempImage.imageSize = nBytes <= INT_MAX ? static_cast<int>(nBytes) : 0;
    tempImage.imageData = reinterpret_cast<char*>(image.data);
    tempImage.imageDataOrigin = tempImage.imageData;
    DrawIplImage(pDC, rcDest, tempImage);
}

void PlatformUI::DrawIplImage(CDC* pDC, CRect rcDest, IplImage image) {
    if (pDC == nullptr || image.imageData == nullptr || image.depth != IPL_DEPTH_8U) return;
    const int nChannels = image.nChannels;
    if ((nChannels != 1 && nChannels != 3 && nChannels != 4) || image.width <= 0 ||
        image.height <= 0 || image.dataOrder != IPL_DATA_ORDER_PIXEL)
        return;
    // Each image row must hold its pixels; the DIB row is that raised to a multiple of 4 bytes.
    const std::optional<std::uint64_t> rowBytes = CheckedProduct(image.width, nChannels);
    if (!rowBytes || image.widthStep < 0 || static_cast<std::uint64_t>(image.widthStep) < *rowBytes)
        return;
    const std::uint64_t nDibStride = (*rowBytes + 3) / 4 * 4;
    if (!CheckedProduct(nDibStride, image.height)) return;

    BITMAPINFOHEADER& header = m_pBmpInfo->bmiHeader;
    header.biWidth = image.width;
    // A bottom-left image keeps its rows bottom-up, as a bottom-up DIB does.
    header.biHeight = image.origin == IPL_ORIGIN_BL ? image.height : -image.height;
    header.biBitCount = static_cast<WORD>(8 * nChannels);
    header.biClrUsed = nChannels == 1 ? 256 : 0;

    if (static_cast<std::uint64_t>(image.widthStep) == nDibStride) {
        // The rows already have the DIB layout: draw straight from them, no copy.
        const int nOldMode = pDC->SetStretchBltMode(HALFTONE);
        StretchDIBits(pDC->GetSafeHdc(), rcDest.left, rcDest.top, rcDest.Width(), rcDest.Height(),
                      0, 0, image.width, image.height, image.imageData, m_pBmpInfo, DIB_RGB_COLORS,
                      SRCCOPY);
        if (nOldMode != 0) pDC->SetStretchBltMode(nOldMode);
        return;
    }
    StretchThroughDibSection(pDC, rcDest, image, static_cast<std::size_t>(nDibStride));
}

void PlatformUI::StretchThroughDibSection(CDC* pDC, const CRect& rcDest, const IplImage& image,
                                          std::size_t nDibStride) {
    void* pBits = nullptr;
    HBITMAP hDib =
        CreateDIBSection(pDC->GetSafeHdc(), m_pBmpInfo, DIB_RGB_COLORS, &pBits, nullptr, 0);
    BYTE* pBitMapData = static_cast<BYTE*>(pBits);
    if (hDib == nullptr || pBitMapData == nullptr) {
        if (hDib != nullptr) DeleteObject(hDib);
        return;
    }
    const std::size_t nRowBytes = static_cast<std::size_t>(image.width) * image.nChannels;
    const std::size_t nImageStep = static_cast<std::size_t>(image.widthStep);
    const BYTE* pImageRow = reinterpret_cast<const BYTE*>(image.imageData);
    BYTE* pDibRow = pBitMapData;
    for (int r = 0; r < image.height; ++r) {
        std::memcpy(pDibRow, pImageRow, nRowBytes);
        pImageRow += nImageStep;
        pDibRow += nDibStride;
    }

    CDC videoDC;
    if (!videoDC.CreateCompatibleDC(pDC)) {
        DeleteObject(hDib);
        return;
    }
    CBitmap videoBitmap;
    videoBitmap.Attach(hDib);
    CBitmap* pOldBitmap = videoDC.SelectObject(&videoBitmap);
    const int nOldMode = pDC->SetStretchBltMode(HALFTONE);
    pDC->StretchBlt(rcDest.left, rcDest.top, rcDest.Width(), rcDest.Height(), &videoDC, 0, 0,
                    image.width, image.height, SRCCOPY);
    if (nOldMode != 0) pDC->SetStretchBltMode(nOldMode);
    if (pOldBitmap != nullptr) videoDC.SelectObject(pOldBitmap);
    videoBitmap.DeleteObject();
    videoDC.DeleteDC();
}

void PlatformUI::ShowImage(CRect rcDest, const cv::Mat& image) {
    if (!IsLaidOut()) return;
    DrawImage(m_canvas.GetMemDC(), rcDest, image);
    CopyToScreen();
}

void PlatformUI::ShowImage(const cv::Mat& image) {
    ShowImage(CRect(0, 0, image.cols, image.rows), image);
}

IplImage* PlatformUI::BitmapToImage(CBitmap* pBitmap) {
    if (pBitmap == nullptr || pBitmap->GetSafeHandle() == nullptr) return nullptr;
    DIBSECTION ds{};
    if (GetObject(pBitmap->GetSafeHandle(), sizeof(ds), &ds) != static_cast<int>(sizeof(ds)))
        return nullptr;
    const int nBitsPerPixel = ds.dsBmih.biBitCount;
    if (ds.dsBm.bmBits == nullptr || ds.dsBm.bmWidth <= 0 || ds.dsBm.bmHeight <= 0 ||
        (nBitsPerPixel != 8 && nBitsPerPixel != 16 && nBitsPerPixel != 24 && nBitsPerPixel != 32))
        return nullptr;
    const int nChannels = nBitsPerPixel / 8;
    const std::optional<std::uint64_t> rowBytes = CheckedProduct(ds.dsBm.bmWidth, nChannels);
    if (!rowBytes || ds.dsBm.bmWidthBytes < 0 ||
        static_cast<std::uint64_t>(ds.dsBm.bmWidthBytes) < *rowBytes)
        return nullptr;

    IplImage* pImage =
        cvCreateImage(cvSize(ds.dsBm.bmWidth, ds.dsBm.bmHeight), IPL_DEPTH_8U, nChannels);
    // Both keep rows padded to 4 bytes in the same order; a bottom-up DIB gives a bottom-left
    // image.
    const std::size_t nRowBytes = static_cast<std::size_t>(*rowBytes);
    const BYTE* pSrcRow = static_cast<const BYTE*>(ds.dsBm.bmBits);
    BYTE* pDstRow = reinterpret_cast<BYTE*>(pImage->imageData);
    for (int r = 0; r < pImage->height; ++r) {
        std::memcpy(pDstRow, pSrcRow, nRowBytes);
        pSrcRow += ds.dsBm.bmWidthBytes;
        pDstRow += pImage->widthStep;
    }
    if (ds.dsBmih.biHeight > 0) pImage->origin = IPL_ORIGIN_BL;
    return pImage;
}
