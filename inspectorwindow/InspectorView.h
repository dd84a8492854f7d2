#pragma once
// The inspector's picture: draws only the visible part of the job through the window-free
// renderer into a device-pixel image and paints it. Zooms from fitted up to 32 device pixels per
// dot about the cursor (wheel, +/-), keys 1 (one dot per device pixel) and 0 (fit), pans by
// dragging, with the arrow keys and the scroll bars; Shift-drag (or the selection tool) selects
// a rectangle of dots.
#include "inspect/PlateSet.h"
#include "inspect/SelectionStats.h"
#include "inspect/TotalInkOverlay.h"
#include "inspect/ViewGeometry.h"
#include "inspect/ViewRenderer.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointF>
#include <QRectF>

#include <memory>
#include <optional>
#include <thread>

class InspectorView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit InspectorView(QWidget* pParent = nullptr);
    ~InspectorView() override;

    // Shows a job (or nothing, with null), fitted.
    void SetRenderer(std::shared_ptr<ViewRenderer> renderer);
    const ViewRenderer* Renderer() const { return m_renderer.get(); }

    // Shows another job in place: the zoom, position and selection stay (compare mode).
    void SwapRenderer(std::shared_ptr<ViewRenderer> renderer);
    // The size in dots the view fits, scrolls and clamps to: the job's own (nothing), or in
    // compare mode both jobs' together.
    void SetExtent(std::optional<QSize> extent);
    int ExtentWidth() const;
    int ExtentHeight() const;
    // Gives the plates nPlates entries (compare mode: the larger job's layers), keeping their
    // settings.
    void SetPlateCount(int nPlates);
    // The plates as a job of nLayers layers takes them (see PlateSet::ForLayers).
    PlateSet PlatesFor(int nLayers) const;

    PlateSet& Plates() { return m_plates; }
    const PlateSet& Plates() const { return m_plates; }
    // Call after changing the plates or the overlay, or giving the renderer levels: draws again.
    void PlatesChanged();
    OverlaySettings& Overlay() { return m_overlay; }

    // Zoom in device pixels per dot along the axis of finer dots.
    double Zoom() const { return m_dZoom; }
    double FitZoomNow() const;
    // Sets the zoom keeping the dot under the viewport point `anchor` (logical pixels) in place.
    void ZoomAbout(double dZoom, QPointF anchor);
    void ZoomBy(double dFactor);
    void ZoomToFit();
    void ZoomOneToOne();
    // Shows a rectangle of dots: centred at one dot per device pixel (bOneToOne), or fitted into
    // the view at up to 32 device pixels per dot. Before the view has its size, once it has it.
    void GoTo(QRectF dots, bool bOneToOne);

    bool SquareDots() const { return m_bSquareDots; }
    void SetSquareDots(bool bSquare);
    // The selection tool: a plain drag selects instead of panning.
    void SetSelectTool(bool bOn) { m_bSelectTool = bOn; }

    ViewGeometry Geometry() const;
    // The dot coordinates under a viewport point (logical pixels).
    QPointF DotAt(QPointF point) const;
    // The viewport point (logical pixels) of a dot coordinate.
    QPointF PointOf(QPointF dot) const;
    // The picture as last drawn (device pixels).
    const QImage& Frame() const { return m_frame; }
    // Draws the picture for the current zoom and position now (device pixels): for a job read
    // from its file, the quick picture the view shows first.
    QImage RenderNow();
    // The full picture for the current zoom and position, drawn now on this thread, as a job read
    // from its file gets it in the background (for export and tests).
    QImage RenderFull() const;
    // True while a full picture is being drawn in the background.
    bool DrawingFull() const { return m_bFullRunning; }
    std::optional<DotRect> Selection() const { return m_selection; }

signals:
    // The dot coordinates under the cursor, or nothing when it left the job.
    void CursorOverDot(std::optional<QPointF> dot);
    void SelectionChanged(std::optional<DotRect> rect);
    // Zoom or scroll position changed (for rulers and the zoom label).
    void ViewMoved();

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // What a picture depends on, for drawing it in the background.
    struct FullRequest {
        std::uint64_t nSerial = 0;
        ViewGeometry view;
        PlateSet plates{4};
        OverlaySettings overlay;
        QSize size;
        double dRatio = 1;
    };
    // Something the picture depends on changed: any full picture drawing is for an old view.
    void Changed() { ++m_nSerial; }
    void RequestFull();
    void StartFull(const FullRequest& request);
    void FullDrawn(std::uint64_t nSerial, QImage image);
    QImage DrawFull(const FullRequest& request) const;
    // A renderer of the job with the levels it has now, for drawing on another thread.
    std::shared_ptr<ViewRenderer> FullRenderer() const;
    // The full picture the renderer draws for the request; null when none can be drawn.
    static QImage DrawWith(ViewRenderer& renderer, const FullRequest& request);

    double DevicePixelRatio() const;
    DotScale Scale() const;
    QSize DeviceViewSize() const;
    // Keeps the origin inside the job (centred when the job is smaller than the view) and
    // matches the scroll bars to it.
    void ClampOrigin();
    void SyncScrollBars();
    void PanByPixels(QPointF delta);
    void UpdateSelection(QPointF point);
    // Tells the dot under the cursor anew, after the view moved under a still cursor.
    void ReportHover();

    std::shared_ptr<ViewRenderer> m_renderer;
    std::optional<QSize> m_extent;
    PlateSet m_plates{4};
    OverlaySettings m_overlay;
    double m_dZoom = 1;
    double m_dOriginX = 0; // dots
    double m_dOriginY = 0;
    bool m_bSquareDots = false;
    bool m_bFitted = true;
    bool m_bSyncing = false;
    bool m_bSelectTool = false;
    QImage m_frame;
    // A GoTo waiting for the view's first size.
    std::optional<std::pair<QRectF, bool>> m_pendingGoTo;
    // The background drawing of full pictures of a job read from its file: one at a time, the
    // latest request waiting; a picture is shown only while nothing changed since its request.
    std::uint64_t m_nSerial = 1;
    std::uint64_t m_nFullSerial = 0; // of the full picture in m_frame, 0 for none
    std::optional<FullRequest> m_pendingFull;
    std::uint64_t m_nRequestedSerial = 0;
    std::thread m_fullThread;
    bool m_bFullRunning = false;

    enum class Drag { None, Pan, Select };
    Drag m_drag = Drag::None;
    QPointF m_lastPoint;
    std::optional<QPointF> m_hover; // the cursor over the viewport (logical pixels)
    QPointF m_selectionStart;       // dots
    std::optional<DotRect> m_selection;
};
