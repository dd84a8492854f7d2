/*
 * Turns a zoom and an origin in dots into the picture shown in a scroll area. Every input that
 * moves the view (wheel, keys, drags, scroll bars, resizes, GoTo) sets m_dZoom and the origin,
 * then goes through ClampOrigin. ClampOrigin bumps the serial, keeps the origin inside the extent
 * and matches the scroll bars to it. paintEvent draws the frame again through the renderer
 * whenever the serial or the device size changed. For a job read from its file, the quick picture
 * is shown at once and a full one is drawn on a background thread; it is shown only if its serial
 * is still current when it arrives back on the view's thread.
 */
#include "inspectorwindow/InspectorView.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// One notch of the wheel (120 units) zooms by this factor; + and - by twice as much.
constexpr double kWheelStep = 1.4142135623730951;
// Arrow keys pan by this many logical pixels.
constexpr int kArrowStep = 48;

} // namespace

InspectorView::InspectorView(QWidget* pParent) : QAbstractScrollArea(pParent) {
    // Strong focus lets a click or Tab give the view the keyboard, so +, -, 0, 1 and the arrows
    // reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, mouseMoveEvent would come only while a button is held, and the cursor
    // readout would stop between drags.
    viewport()->setMouseTracking(true);
    // The whole viewport is drawn every time: no background erase, no flicker.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The bars appear only when SyncScrollBars gives them a positive maximum; fitted views always
    // get 0 and so show none.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Zooming or panning by keys moves the job under a still cursor.
    connect(this, &InspectorView::ViewMoved, this, &InspectorView::ReportHover);
}

// Converts the last cursor point to dots and emits it only inside [0, extent) on both axes, so
// with an extent 1000 dots wide, dot x 999.9 is reported and 1000.0 is not. With no cursor over
// the view or no job, nothing is emitted.
void InspectorView::ReportHover() {
    if (!m_hover || !m_renderer) return;
    const QPointF dot = DotAt(*m_hover);
    const bool bInside =
        dot.x() >= 0 && dot.y() >= 0 && dot.x() < ExtentWidth() && dot.y() < ExtentHeight();
    emit CursorOverDot(bInside ? std::optional<QPointF>(dot) : std::nullopt);
}

void InspectorView::leaveEvent(QEvent* pEvent) {
    // Clearing the point makes a later ViewMoved report nothing, since ReportHover returns early
    // without a point.
    m_hover.reset();
    QAbstractScrollArea::leaveEvent(pEvent);
}

InspectorView::~InspectorView() {
    // The drawing thread posts to this view: it ends before the view does.
    if (m_fullThread.joinable()) m_fullThread.join();
}

// Everything tied to the old job is reset here: extent, serial, plate count, selection and zoom,
// in that order.
void InspectorView::SetRenderer(std::shared_ptr<ViewRenderer> renderer) {
    m_renderer = std::move(renderer);
    // From a file, the view answers every input with what is quick to draw and draws the full
    // picture in the background.
    if (m_renderer) m_renderer->SetQuick(m_renderer->Job().IsStored());
    // A combined compare-mode extent must not outlive the comparison; the job's own size applies
    // again.
    m_extent.reset();
    Changed();
    // With no job, the plate set keeps four entries.
    const int nLayers = m_renderer ? m_renderer->Job().LayerCount() : 4;
    // A new plate set of the job's layer count keeps the ink order and copies the extra colours of
    // indices both sets have. For example, going from 6 to 8 layers copies the colours of plates 4
    // and 5, while 6 and 7 keep what the PlateSet constructor gives them.
    if (m_plates.Count() != nLayers) {
        PlateSet plates(nLayers, m_plates.Order());
        for (int n = 4; n < std::min(nLayers, m_plates.Count()); ++n)
            plates.SetExtraColour(n, m_plates.Colour(n));
        m_plates = plates;
    }
    // The old job's selection is cleared and announced, so the selection's figures do not stay
    // shown against the new job.
    m_selection.reset();
    emit SelectionChanged(m_selection);
    ZoomToFit();
}

// With a null renderer on either side, this falls back to SetRenderer's full reset and fit.
void InspectorView::SwapRenderer(std::shared_ptr<ViewRenderer> renderer) {
    if (!renderer || !m_renderer) {
        SetRenderer(std::move(renderer));
        return;
    }
    // Zoom, origin, plates and selection stay as they are; only the source of the pixels changes.
    m_renderer = std::move(renderer);
    m_renderer->SetQuick(m_renderer->Job().IsStored());
    // ClampOrigin also bumps the serial, so the next paint draws with the new renderer instead of
    // reusing the frame.
    ClampOrigin();
    viewport()->update();
    // The dot under a still cursor now holds the other job's content, so the readout is sent
    // again.
    ReportHover();
}

// A fitted view refits to the new extent; otherwise the current zoom stays and only the origin is
// pulled back inside.
void InspectorView::SetExtent(std::optional<QSize> extent) {
    m_extent = extent;
    if (m_bFitted)
        ZoomToFit();
    else
        ClampOrigin();
}

// The extent set by SetExtent wins; otherwise the job's width is used, and 0 with no job.
int InspectorView::ExtentWidth() const {
    if (m_extent) return m_extent->width();
    return m_renderer ? m_renderer->Job().Width() : 0;
}

int InspectorView::ExtentHeight() const {
    if (m_extent) return m_extent->height();
    return m_renderer ? m_renderer->Job().Height() : 0;
}

// An unchanged count returns before PlatesChanged, so it causes no redraw.
void InspectorView::SetPlateCount(int nPlates) {
    if (nPlates == m_plates.Count()) return;
    m_plates = m_plates.ForLayers(nPlates);
    PlatesChanged();
}

// The view's own plates are returned as they are when the count already matches; otherwise a
// resized copy is returned, and m_plates is left untouched.
PlateSet InspectorView::PlatesFor(int nLayers) const {
    return nLayers == m_plates.Count() ? m_plates : m_plates.ForLayers(nLayers);
}

void InspectorView::PlatesChanged() {
    // The serial bump makes paintEvent draw again and makes any full picture drawing in flight
    // arrive stale.
    Changed();
    viewport()->update();
}

double InspectorView::DevicePixelRatio() const {
    // A ratio of 0 or below is taken as 1, so that divisions by it in DotAt, PointOf and the
    // scroll bars stay finite.
    const double dRatio = viewport()->devicePixelRatioF();
    return dRatio > 0 ? dRatio : 1.0;
}

QSize InspectorView::DeviceViewSize() const {
    // Rounded per axis: a viewport 801 × 600 logical pixels at ratio 1.5 gives lround(1201.5) =
    // 1202 × 900 device pixels.
    const double dRatio = DevicePixelRatio();
    return {static_cast<int>(std::lround(viewport()->width() * dRatio)),
            static_cast<int>(std::lround(viewport()->height() * dRatio))};
}

// With no job, both axes take the zoom directly; otherwise ScaleForZoom derives each axis from the
// job's resolutions and the square-dots choice.
DotScale InspectorView::Scale() const {
    if (!m_renderer) return {m_dZoom, m_dZoom};
    const InspectedJob& job = m_renderer->Job();
    return ScaleForZoom(m_dZoom, job.nDpiX, job.nDpiY, m_bSquareDots);
}

ViewGeometry InspectorView::Geometry() const {
    // The origin in dots and the scales in device pixels per dot: what the renderer needs to place
    // the picture.
    const DotScale scale = Scale();
    return {m_dOriginX, m_dOriginY, scale.dX, scale.dY};
}

// The view size goes to FitZoom as at least 1 × 1, and a non-finite or non-positive result falls
// back to 1. The result is capped at kMaxZoom, so a tiny job in a large view fits at no more than
// the largest zoom.
double InspectorView::FitZoomNow() const {
    if (!m_renderer) return 1;
    const InspectedJob& job = m_renderer->Job();
    const QSize size = DeviceViewSize();
    const double dFit = FitZoom(ExtentWidth(), ExtentHeight(), job.nDpiX, job.nDpiY, m_bSquareDots,
                                std::max(1, size.width()), std::max(1, size.height()));
    return std::isfinite(dFit) && dFit > 0 ? std::min(dFit, kMaxZoom) : 1.0;
}

QPointF InspectorView::DotAt(QPointF point) const {
    // Logical pixels times the ratio give device pixels, divided by the scale give dots, plus the
    // origin. For example, origin 100, ratio 2, scale 4 and point x 10 give 100 + 20 / 4 = 105.
    const DotScale scale = Scale();
    const double dRatio = DevicePixelRatio();
    return {m_dOriginX + point.x() * dRatio / scale.dX, m_dOriginY + point.y() * dRatio / scale.dY};
}

// The exact inverse of DotAt, used for drawing the selection outline.
QPointF InspectorView::PointOf(QPointF dot) const {
    const DotScale scale = Scale();
    const double dRatio = DevicePixelRatio();
    return {(dot.x() - m_dOriginX) * scale.dX / dRatio, (dot.y() - m_dOriginY) * scale.dY / dRatio};
}

void InspectorView::ZoomAbout(double dZoom, QPointF anchor) {
    // The dot under the anchor is taken before the zoom changes, because DotAt depends on the old
    // scale.
    const QPointF dot = DotAt(anchor);
    // From fitted (or one dot per pixel for jobs smaller than the view) up to the largest zoom.
    m_dZoom = std::clamp(dZoom, std::min(FitZoomNow(), 1.0), kMaxZoom);
    // Clearing the flag makes later resizes and extent changes keep this zoom instead of
    // refitting, even when the clamp landed exactly on the fit zoom.
    m_bFitted = false;
    const DotScale scale = Scale();
    const double dRatio = DevicePixelRatio();
    // Solves origin + anchor × ratio / scale = dot for the new scale, so that the same dot stays
    // under the anchor until ClampOrigin moves it.
    m_dOriginX = dot.x() - anchor.x() * dRatio / scale.dX;
    m_dOriginY = dot.y() - anchor.y() * dRatio / scale.dY;
    ClampOrigin();
    viewport()->update();
    emit ViewMoved();
}

// The factor multiplies the current zoom about the viewport's centre in logical pixels;
// ZoomAbout's clamp applies.
void InspectorView::ZoomBy(double dFactor) {
    const QPointF centre(viewport()->width() / 2.0, viewport()->height() / 2.0);
    ZoomAbout(m_dZoom * dFactor, centre);
}

void InspectorView::ZoomToFit() {
    // Setting the flag makes resizes and SetExtent refit; ClampOrigin then centres the job along
    // each axis where all of it is visible.
    m_dZoom = FitZoomNow();
    m_bFitted = true;
    ClampOrigin();
    viewport()->update();
    emit ViewMoved();
}

void InspectorView::ZoomOneToOne() {
    const QPointF centre(viewport()->width() / 2.0, viewport()->height() / 2.0);
    ZoomAbout(1.0, centre);
}

// With no job, or a view under 2 device pixels on either side, the request is stored and
// resizeEvent retries it once the view has a size.
void InspectorView::GoTo(QRectF dots, bool bOneToOne) {
    if (!m_renderer || DeviceViewSize().width() < 2 || DeviceViewSize().height() < 2) {
        m_pendingGoTo.emplace(dots, bOneToOne);
        return;
    }
    m_pendingGoTo.reset();
    const InspectedJob& job = m_renderer->Job();
    const QSize size = DeviceViewSize();
    double dZoom = 1.0;
    if (!bOneToOne) {
        // The rectangle's size is truncated to whole dots, at least 1, and fitted like a whole
        // job.
        dZoom = FitZoom(static_cast<int>(std::max(1.0, dots.width())),
                        static_cast<int>(std::max(1.0, dots.height())), job.nDpiX, job.nDpiY,
                        m_bSquareDots, size.width(), size.height());
        if (!std::isfinite(dZoom) || dZoom <= 0) dZoom = 1.0;
    }
    m_dZoom = std::clamp(dZoom, std::min(FitZoomNow(), 1.0), kMaxZoom);
    m_bFitted = false;
    const DotScale scale = Scale();
    // The view is centred on the rectangle in device pixels; ClampOrigin may shift it when the
    // rectangle lies near the job's edge.
    m_dOriginX = dots.center().x() - size.width() / 2.0 / scale.dX;
    m_dOriginY = dots.center().y() - size.height() / 2.0 / scale.dY;
    ClampOrigin();
    viewport()->update();
    emit ViewMoved();
}

// Keeps the dot at the viewport's centre in place across the change, unless the view is fitted, in
// which case it refits.
void InspectorView::SetSquareDots(bool bSquare) {
    if (bSquare == m_bSquareDots) return;
    const QPointF centre(viewport()->width() / 2.0, viewport()->height() / 2.0);
    // Taken before the flag flips, because DotAt uses the scale of the old setting.
    const QPointF dot = DotAt(centre);
    m_bSquareDots = bSquare;
    if (m_bFitted) {
        ZoomToFit();
        return;
    }
    const DotScale scale = Scale();
    const double dRatio = DevicePixelRatio();
    m_dOriginX = dot.x() - centre.x() * dRatio / scale.dX;
    m_dOriginY = dot.y() - centre.y() * dRatio / scale.dY;
    ClampOrigin();
    viewport()->update();
    emit ViewMoved();
}

// Each call bumps the serial, so any origin or zoom change invalidates both the frame and a full
// picture in flight.
void InspectorView::ClampOrigin() {
    Changed();
    if (m_renderer) {
        const DotScale scale = Scale();
        const QSize size = DeviceViewSize();
        // Along each axis: centred when the whole job fits, else kept from showing past its edge.
        const auto clampAxis = [](double& dOrigin, int nDots, double dScale, int nPixels) {
            // Example: 1000 device pixels at scale 2 show 500 dots. A job 300 dots wide gets
            // origin −100 and sits centred; one 2000 dots wide has its origin clamped to [0,
            // 1500].
            const double dVisible = nPixels / dScale;
            if (dVisible >= nDots)
                dOrigin = -(dVisible - nDots) / 2;
            else
                dOrigin = std::clamp(dOrigin, 0.0, nDots - dVisible);
            // On whole device pixels: at one dot per pixel and above every dot then fills whole
            // pixels, instead of pixel centres falling on dot boundaries.
            const double dSnapped = std::round(dOrigin * dScale) / dScale;
            // Snapping rounds the origin to whole device pixels: at scale 3, origin 10.5 becomes
            // round(31.5) / 3 ≈ 10.667. The snap is skipped only when a clamped positive origin
            // would round below 0.
            if (dSnapped >= 0 || dVisible >= nDots || dOrigin <= 0) dOrigin = dSnapped;
        };
        clampAxis(m_dOriginX, ExtentWidth(), scale.dX, size.width());
        clampAxis(m_dOriginY, ExtentHeight(), scale.dY, size.height());
    } else {
        // With no job, the origin goes back to 0.
        m_dOriginX = m_dOriginY = 0;
    }
    SyncScrollBars();
}

void InspectorView::SyncScrollBars() {
    // The flag makes the scrollContentsBy calls that setValue causes return at once, so the bars
    // never write back an origin that is being set.
    m_bSyncing = true;
    const DotScale scale = Scale();
    const QSize size = DeviceViewSize();
    const double dRatio = DevicePixelRatio();
    const int nWidth = ExtentWidth();
    const int nHeight = ExtentHeight();
    // The bars count logical pixels of the zoomed job.
    const auto syncBar = [&](QScrollBar* pBar, int nDots, double dScale, int nPixels,
                             double dOrigin) {
        // The job's size and the page, both in logical pixels. For example, 2000 dots at scale 2
        // with ratio 2 give 2000; a viewport of 1000 device pixels gives a page of 500, so the
        // maximum is ceil(2000 − 500 − 0.5) = 1500.
        const double dContent = nDots * dScale / dRatio;
        const double dPage = nPixels / dRatio;
        // Fitted, or within half a pixel of it, there is nothing to scroll: no bar.
        const int nMax =
            m_bFitted ? 0 : static_cast<int>(std::max(0.0, std::ceil(dContent - dPage - 0.5)));
        pBar->setRange(0, nMax);
        pBar->setPageStep(std::max(1, static_cast<int>(dPage)));
        pBar->setSingleStep(kArrowStep / 2);
        // A negative origin of a centred axis shows as 0.
        pBar->setValue(static_cast<int>(std::lround(std::max(0.0, dOrigin) * dScale / dRatio)));
    };
    syncBar(horizontalScrollBar(), nWidth, scale.dX, size.width(), m_dOriginX);
    syncBar(verticalScrollBar(), nHeight, scale.dY, size.height(), m_dOriginY);
    m_bSyncing = false;
}

// The picture is drawn again, not scrolled, so dx and dy go unused; the bars' values alone give
// the new origin.
void InspectorView::scrollContentsBy(int /*dx*/, int /*dy*/) {
    if (m_bSyncing || !m_renderer) return;
    // A scroll bar moved: its value is the new origin in logical pixels.
    const DotScale scale = Scale();
    const double dRatio = DevicePixelRatio();
    // Only a bar with a positive maximum is read, so a hidden bar's 0 does not overwrite the
    // negative origin of a centred axis.
    if (horizontalScrollBar()->maximum() > 0)
        m_dOriginX = horizontalScrollBar()->value() * dRatio / scale.dX;
    if (verticalScrollBar()->maximum() > 0)
        m_dOriginY = verticalScrollBar()->value() * dRatio / scale.dY;
    ClampOrigin();
    viewport()->update();
    emit ViewMoved();
}

// The delta is in logical pixels: a drag to the right moves the origin left, so the content
// follows the cursor. With ratio 2 and scale 4, 48 pixels are 24 dots.
void InspectorView::PanByPixels(QPointF delta) {
    const DotScale scale = Scale();
    const double dRatio = DevicePixelRatio();
    m_dOriginX -= delta.x() * dRatio / scale.dX;
    m_dOriginY -= delta.y() * dRatio / scale.dY;
    ClampOrigin();
    viewport()->update();
    emit ViewMoved();
}

// A pending GoTo goes first; when it ran, it has already clamped and drawn, and the fit below
// would undo it.
void InspectorView::resizeEvent(QResizeEvent* pEvent) {
    QAbstractScrollArea::resizeEvent(pEvent);
    if (m_pendingGoTo) {
        const auto [dots, bOneToOne] = *m_pendingGoTo;
        GoTo(dots, bOneToOne);
        // Still pending means the view is still too small, so the usual fit or clamp follows.
        if (!m_pendingGoTo) return;
    }
    if (m_bFitted)
        ZoomToFit();
    else
        ClampOrigin();
}

void InspectorView::paintEvent(QPaintEvent* /*pEvent*/) {
    QPainter painter(viewport());
    // The frame is reused only while it holds the full picture for the current serial at the
    // current size. Any quick frame has m_nFullSerial 0, so it is drawn again on each paint.
    if (m_nFullSerial != m_nSerial || m_frame.size() != DeviceViewSize()) {
        m_nFullSerial = 0;
        // With an empty viewport, RenderNow gives a null image and nothing is painted.
        if (RenderNow().isNull()) return;
        // Only a job read from its file whose renderer reports the last picture as approximate
        // asks for the full one; RequestFull sends at most one request per serial.
        if (m_renderer && m_renderer->Job().IsStored() && m_renderer->LastWasApproximate())
            RequestFull();
    }
    painter.drawImage(QPointF(0, 0), m_frame);
    if (m_selection) {
        // Dot edges map to viewport points; x + width is the edge past the last selected dot.
        const QPointF topLeft = PointOf(QPointF(m_selection->nX, m_selection->nY));
        const QPointF bottomRight = PointOf(
            QPointF(m_selection->nX + m_selection->nWidth, m_selection->nY + m_selection->nHeight));
        QPen pen(Qt::white, 0, Qt::DashLine);
        // A solid black rectangle with a white dashed one over it stays visible on light and dark
        // content alike; width 0 makes both one device pixel.
        painter.setPen(Qt::black);
        painter.drawRect(QRectF(topLeft, bottomRight));
        painter.setPen(pen);
        painter.drawRect(QRectF(topLeft, bottomRight));
    }
}

// Draws into m_frame on this thread and returns it.
QImage InspectorView::RenderNow() {
    const QSize size = DeviceViewSize();
    // Empty size returns a null image, and the frame is left as it was.
    if (size.isEmpty()) return {};
    // Reallocated only on a size change: the kept frame is what Pan shifts.
    if (m_frame.size() != size) m_frame = QImage(size, QImage::Format_RGB32);
    m_frame.setDevicePixelRatio(DevicePixelRatio());
    const RenderTarget target{m_frame.bits(), m_frame.width(), m_frame.height(),
                              m_frame.bytesPerLine(), PixelFormat::Rgb32};
    // The image keeps the last picture: a pan by whole pixels shifts it and draws the strips.
    if (m_renderer && m_renderer->Difference())
        m_renderer->SetDifference(m_renderer->Difference(), m_plates.VisibleMask());
    // With no job, or a Pan that fails, the frame is filled mid-grey instead.
    if (!m_renderer ||
        !m_renderer->Pan(Geometry(), PlatesFor(m_renderer->Job().LayerCount()), m_overlay, target))
        m_frame.fill(QColor(128, 128, 128));
    return m_frame;
}

// Requires a renderer; its callers check first.
std::shared_ptr<ViewRenderer> InspectorView::FullRenderer() const {
    // The job and its levels as they are now, in a renderer of its own.
    auto renderer = std::make_shared<ViewRenderer>(m_renderer->Job());
    renderer->SetInkLevels(m_renderer->Ink());
    renderer->SetLightLevels(m_renderer->Light());
    renderer->SetDifference(m_renderer->Difference(), m_plates.VisibleMask());
    return renderer;
}

// Static and free of view state, so it can run on the background thread.
QImage InspectorView::DrawWith(ViewRenderer& renderer, const FullRequest& request) {
    QImage image(request.size, QImage::Format_RGB32);
    image.setDevicePixelRatio(request.dRatio);
    const RenderTarget target{image.bits(), image.width(), image.height(), image.bytesPerLine(),
                              PixelFormat::Rgb32};
    // A Render that fails, or one that runs out of memory, gives a null image.
    try {
        if (!renderer.Render(request.view, request.plates, request.overlay, target)) return {};
    } catch (const std::bad_alloc&) {
        // No room for the full picture now.
        return {};
    }
    return image;
}

// A null picture is replaced by grey of the requested size, so a caller gets an image whenever
// there is a job and a size.
QImage InspectorView::DrawFull(const FullRequest& request) const {
    if (!m_renderer || request.size.isEmpty()) return {};
    QImage image = DrawWith(*FullRenderer(), request);
    if (image.isNull()) {
        image = QImage(request.size, QImage::Format_RGB32);
        image.setDevicePixelRatio(request.dRatio);
        image.fill(QColor(128, 128, 128));
    }
    return image;
}

// Builds the same request RequestFull would, but draws it on the calling thread.
QImage InspectorView::RenderFull() const {
    if (!m_renderer) return {};
    return DrawFull(FullRequest{m_nSerial, Geometry(), PlatesFor(m_renderer->Job().LayerCount()),
                                m_overlay, DeviceViewSize(), DevicePixelRatio()});
}

void InspectorView::RequestFull() {
    // A serial already asked for is not asked again, so repeated paints of one view start one
    // drawing.
    if (m_nRequestedSerial == m_nSerial) return;
    m_nRequestedSerial = m_nSerial;
    const FullRequest request{
        m_nSerial, Geometry(),       PlatesFor(m_renderer->Job().LayerCount()),
        m_overlay, DeviceViewSize(), DevicePixelRatio()};
    // While one drawing runs, only the newest request waits; an earlier waiting one is replaced.
    if (m_bFullRunning) {
        m_pendingFull = request;
        return;
    }
    StartFull(request);
}

// Runs one drawing on m_fullThread and posts its result back to the view's thread.
void InspectorView::StartFull(const FullRequest& request) {
    // The previous thread has posted its result by now (m_bFullRunning was cleared), so this join
    // only reaps it.
    if (m_fullThread.joinable()) m_fullThread.join();
    m_bFullRunning = true;
    // FullRenderer is evaluated here on the view's thread; the worker gets its own renderer and a
    // copy of the request.
    m_fullThread = std::thread([this, renderer = FullRenderer(), request] {
        // A null picture (none could be drawn) leaves the quick one in place.
        QImage image = DrawWith(*renderer, request);
        // Queued to the view's thread; the view joins this thread before it goes.
        QMetaObject::invokeMethod(
            this, [this, nSerial = request.nSerial, image] { FullDrawn(nSerial, image); },
            Qt::QueuedConnection);
    });
}

void InspectorView::FullDrawn(std::uint64_t nSerial, QImage image) {
    m_bFullRunning = false;
    // The picture replaces the frame only if nothing changed since the request and the view still
    // has its size; otherwise it is dropped and the quick frame stays.
    if (nSerial == m_nSerial && !image.isNull() && image.size() == DeviceViewSize()) {
        m_frame = std::move(image);
        m_nFullSerial = nSerial;
        viewport()->update();
    }
    // The waiting request runs only if it is still current; a stale one is dropped, and the next
    // paint asks anew.
    if (m_pendingFull) {
        const FullRequest request = *m_pendingFull;
        m_pendingFull.reset();
        if (request.nSerial == m_nSerial) StartFull(request);
    }
}

void InspectorView::wheelEvent(QWheelEvent* pEvent) {
    // Horizontal wheel motion gives y 0 and goes to the base class, which scrolls.
    const int nDelta = pEvent->angleDelta().y();
    if (nDelta == 0 || !m_renderer) {
        QAbstractScrollArea::wheelEvent(pEvent);
        return;
    }
    // One notch of 120 zooms by kWheelStep; −240 zooms by kWheelStep⁻² = 1/2, and high-resolution
    // wheels give fractional steps.
    ZoomAbout(m_dZoom * std::pow(kWheelStep, nDelta / 120.0), pEvent->position());
    pEvent->accept();
}

void InspectorView::keyPressEvent(QKeyEvent* pEvent) {
    switch (pEvent->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // kWheelStep squared is 2, so + doubles the zoom and - halves it.
        ZoomBy(kWheelStep * kWheelStep);
        return;
    case Qt::Key_Minus:
        ZoomBy(1 / (kWheelStep * kWheelStep));
        return;
    case Qt::Key_1:
        ZoomOneToOne();
        return;
    case Qt::Key_0:
        ZoomToFit();
        return;
    case Qt::Key_Left:
        // Left pans as a drag to the right would, showing what lies further left.
        PanByPixels({kArrowStep, 0});
        return;
    case Qt::Key_Right:
        PanByPixels({-kArrowStep, 0});
        return;
    case Qt::Key_Up:
        PanByPixels({0, kArrowStep});
        return;
    case Qt::Key_Down:
        PanByPixels({0, -kArrowStep});
        return;
    default:
        QAbstractScrollArea::keyPressEvent(pEvent);
    }
}

// Only the left button starts a drag, and only with a job; other presses go to the base class.
void InspectorView::mousePressEvent(QMouseEvent* pEvent) {
    if (pEvent->button() != Qt::LeftButton || !m_renderer) {
        QAbstractScrollArea::mousePressEvent(pEvent);
        return;
    }
    m_lastPoint = pEvent->position();
    // Shift selects even with the selection tool off.
    if (m_bSelectTool || (pEvent->modifiers() & Qt::ShiftModifier)) {
        m_drag = Drag::Select;
        // The start is kept in dots, so panning or zooming during the drag does not move it.
        m_selectionStart = DotAt(m_lastPoint);
        UpdateSelection(m_lastPoint);
    } else {
        m_drag = Drag::Pan;
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
    pEvent->accept();
}

// Every move updates the hover readout, during drags as well.
void InspectorView::mouseMoveEvent(QMouseEvent* pEvent) {
    const QPointF point = pEvent->position();
    // Each event pans by its own difference from the previous point, since m_lastPoint is updated
    // below.
    if (m_drag == Drag::Pan) {
        PanByPixels(point - m_lastPoint);
    } else if (m_drag == Drag::Select) {
        UpdateSelection(point);
    }
    m_lastPoint = point;
    m_hover = point;
    ReportHover();
    QAbstractScrollArea::mouseMoveEvent(pEvent);
}

// A release that ends no drag of this view goes to the base class.
void InspectorView::mouseReleaseEvent(QMouseEvent* pEvent) {
    if (pEvent->button() != Qt::LeftButton || m_drag == Drag::None) {
        QAbstractScrollArea::mouseReleaseEvent(pEvent);
        return;
    }
    // The selection is announced only on release; during the drag, moves only redraw the
    // rectangle.
    const bool bSelected = m_drag == Drag::Select;
    if (bSelected) UpdateSelection(pEvent->position());
    m_drag = Drag::None;
    // The figures are measured once the rectangle is settled, not on every move.
    if (bSelected) emit SelectionChanged(m_selection);
    viewport()->unsetCursor();
    pEvent->accept();
}

// Requires a job; mousePressEvent starts a drag only with one.
void InspectorView::UpdateSelection(QPointF point) {
    const InspectedJob& job = m_renderer->Job();
    // The rectangle is clipped to the job's own size, not to a compare-mode extent.
    const QPointF end = DotAt(point);
    // Whole dots from the one under the press to the one under the cursor, clipped to the job.
    const int x0 = std::clamp(static_cast<int>(std::floor(std::min(m_selectionStart.x(), end.x()))),
                              0, job.Width());
    const int y0 = std::clamp(static_cast<int>(std::floor(std::min(m_selectionStart.y(), end.y()))),
                              0, job.Height());
    // Example: start 10.3, end 7.8 gives x0 = 7 and x1 = floor(10.3) + 1 = 11, so 4 dots (7 to 10)
    // are selected; a press without moving selects one dot.
    const int x1 = std::clamp(
        static_cast<int>(std::floor(std::max(m_selectionStart.x(), end.x()))) + 1, 0, job.Width());
    const int y1 = std::clamp(
        static_cast<int>(std::floor(std::max(m_selectionStart.y(), end.y()))) + 1, 0, job.Height());
    std::optional<DotRect> selection;
    // A drag lying wholly outside the job clips to zero width or height and leaves no selection.
    if (x1 > x0 && y1 > y0) selection = DotRect{x0, y0, x1 - x0, y1 - y0};
    m_selection = selection;
    viewport()->update();
}
