/*
 * Wraps a QWidget as a native window. The constructor places the widget and installs this object
 * as its event filter. eventFilter turns the widget's Qt events into WindowSystem calls inside a
 * WindowSystem::Scope. While an input event is being dispatched it is kept in m_pInput, so the
 * class procedure can hand it back to the widget through ForwardInputToWidget. Posted messages
 * travel as a private QEvent type to event(). Window timer ids map to QObject timers in m_timers
 * and arrive in timerEvent. Dispose kills the timers and detaches from the widget; the destructor
 * calls it.
 */
#include "platform/qt/QtNativeWindow.h"

#include "platform/qt/QtInputMapping.h"
#include "platform/qt/QtSurfaceWidget.h"
#include "platform/qt/QtWindowPlacement.h"
#include "platform/window/DropFiles.h"
#include "platform/window/WindowFunctions.h"
#include "platform/window/WindowSystem.h"

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimerEvent>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

namespace {

// A message queued with PostMessage.
class PostedMessageEvent : public QEvent {
public:
    static QEvent::Type EventType() {
        // The function-local static registers the type once, so every PostedMessageEvent carries
        // the one id that event() compares against.
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    PostedMessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(EventType()), m_message(message), m_wParam(wParam), m_lParam(lParam) {}

    UINT m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;
};

QRect ToQRect(const CRect& rect) {
    // Builds the QRect from width and height, as CRect's right and bottom edges are exclusive:
    // CRect(10, 20, 110, 70) becomes QRect(10, 20, 100, 50).
    return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

// Places a top-level window: the client size is exact and the position is the frame's. A window
// asked for at the screen's origin wants no place in particular and is centred on the screen's
// available area; any window is kept inside that area as far as its size allows.
void PlaceTopLevel(QWidget* pWidget, const CRect& rect, bool bCentre) {
    // The client is resized first, so the frame size computed next comes from the new client size
    // plus the decoration that FrameExtraOf reports.
    pWidget->resize(rect.Width(), rect.Height());
    const QRect area = AvailableScreenArea(*pWidget);
    const QSize frame = pWidget->size() + FrameExtraOf(*pWidget);
    pWidget->move(bCentre ? CentredFramePosition(area, frame, area)
                          : FramePositionInside(QPoint(rect.left, rect.top), frame, area));
}

} // namespace

QtNativeWindow::QtNativeWindow(const WindowCreateParams& params, QWidget* pWidget)
    : NativeWindow(params), m_widget(pWidget) {
    // Links a surface widget to this window so its paintEvent can paint from the window's surface.
    if (auto* pSurfaceWidget = dynamic_cast<QtSurfaceWidget*>(pWidget))
        pSurfaceWidget->SetWindow(this);
    pWidget->setFocusPolicy((params.style & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::NoFocus);
    if (pWidget->isWindow()) {
        pWidget->setWindowTitle(QString::fromStdString(params.windowName.str()));
        // A requested top-left of (0, 0) selects centring.
        PlaceTopLevel(pWidget, params.rect, params.rect.TopLeft() == CPoint(0, 0));
    } else {
        pWidget->setGeometry(ToQRect(params.rect));
    }
    // The filter is installed last, once the widget is fully set up.
    pWidget->installEventFilter(this);
}

QtNativeWindow::~QtNativeWindow() {
    Dispose();
}

QWidget* QtNativeWindow::WidgetOf(HWND hWnd) {
    // The cast gives null for a handle that is not a QtNativeWindow, such as one made by another
    // backend.
    auto* pWindow = dynamic_cast<QtNativeWindow*>(hWnd);
    return pWindow != nullptr ? pWindow->Widget() : nullptr;
}

bool QtNativeWindow::ForwardInputToWidget(HWND hWnd) {
    // The liveness check comes before the cast, so a destroyed window's handle is refused.
    if (!WindowSystem::IsLive(hWnd)) return false;
    auto* pWindow = dynamic_cast<QtNativeWindow*>(hWnd);
    if (pWindow == nullptr || pWindow->m_pInput == nullptr || !pWindow->m_widget) return false;
    // Clearing m_pInput means a second forward during the same message returns false, so the
    // widget sees the event only once.
    QEvent* pInput = std::exchange(pWindow->m_pInput, nullptr);
    // Straight to the widget's handler: sending it again would pass this filter a second time.
    static_cast<QObject*>(pWindow->m_widget.data())->event(pInput);
    return true;
}

LRESULT QtControlProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
    case WM_KEYUP:
        // When nothing is pending to forward, for example for a message that did not come from Qt
        // input, DefWindowProc handles it.
        if (QtNativeWindow::ForwardInputToWidget(hWnd)) return 0;
        break;
    default:
        break;
    }
    return DefWindowProc(hWnd, message, wParam, lParam);
}

void QtNativeWindow::SetGeometry(const CRect& rect) {
    if (!m_widget) return;
    // A later placement never centres, even at (0, 0).
    if (m_widget->isWindow())
        PlaceTopLevel(m_widget.data(), rect, false);
    else
        m_widget->setGeometry(ToQRect(rect));
}

CSize QtNativeWindow::ClientSize() const {
    return m_widget ? CSize(m_widget->width(), m_widget->height()) : CSize();
}

CPoint QtNativeWindow::ClientOriginOnScreen() const {
    if (!m_widget) return CPoint();
    const QPoint origin = m_widget->mapToGlobal(QPoint(0, 0));
    return CPoint(origin.x(), origin.y());
}

void QtNativeWindow::SetShown(bool bShown) {
    if (m_widget) m_widget->setVisible(bShown);
}

void QtNativeWindow::RequestRepaint(const CRect& rcClient) {
    if (m_widget && !rcClient.IsRectEmpty()) m_widget->update(ToQRect(rcClient));
}

void QtNativeWindow::TakeFocus() {
    if (m_widget) m_widget->setFocus(Qt::OtherFocusReason);
}

void QtNativeWindow::StartTimer(UINT_PTR nIDEvent, UINT nElapse) {
    // Setting an id that already runs replaces its timer. If startTimer fails and returns 0, no
    // entry is kept, and a later StopTimer returns false.
    StopTimer(nIDEvent);
    const int nQtTimer = startTimer(static_cast<int>(nElapse));
    if (nQtTimer != 0) m_timers[nIDEvent] = nQtTimer;
}

bool QtNativeWindow::StopTimer(UINT_PTR nIDEvent) {
    const auto it = m_timers.find(nIDEvent);
    if (it == m_timers.end()) return false;
    killTimer(it->second);
    m_timers.erase(it);
    return true;
}

void QtNativeWindow::Post(UINT message, WPARAM wParam, LPARAM lParam) {
    // Qt owns the posted event and deletes it after delivering it to event() on this object.
    QCoreApplication::postEvent(this, new PostedMessageEvent(message, wParam, lParam));
}

void QtNativeWindow::TextChanged() {
    if (m_widget && m_widget->isWindow())
        m_widget->setWindowTitle(QString::fromStdString(Text().str()));
}

void QtNativeWindow::StyleChanged(DWORD /*oldStyle*/) {
    if (!m_widget) return;
    // The old style is ignored; focus policy and drop acceptance are recomputed from the current
    // styles.
    m_widget->setFocusPolicy((Style() & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::NoFocus);
    const bool bAcceptsFiles = (ExStyle() & WS_EX_ACCEPTFILES) != 0;
    if (m_widget->acceptDrops() != bAcceptsFiles) m_widget->setAcceptDrops(bAcceptsFiles);
}

namespace {

// The local files a drag carries; none when it carries anything else.
std::vector<CString> DroppedFiles(const QMimeData* pData) {
    // Non-local URLs are skipped, so a drag carrying only web links gives an empty list and is
    // left to the widget.
    std::vector<CString> paths;
    if (pData == nullptr || !pData->hasUrls()) return paths;
    for (const QUrl& url : pData->urls())
        if (url.isLocalFile()) paths.emplace_back(url.toLocalFile().toStdString());
    return paths;
}

} // namespace

bool QtNativeWindow::FilterDrop(QEvent* pEvent) {
    if ((ExStyle() & WS_EX_ACCEPTFILES) == 0) return false;
    auto* pDrop = static_cast<QDropEvent*>(pEvent);
    std::vector<CString> paths = DroppedFiles(pDrop->mimeData());
    if (paths.empty()) return false;
    // Enter and move are accepted too, so that Qt goes on to deliver the drop; only the drop
    // itself sends WM_DROPFILES.
    pDrop->acceptProposedAction();
    if (pEvent->type() == QEvent::Drop) SendDropFiles(this, std::move(paths));
    return true;
}

void QtNativeWindow::Dispose() {
    // Safe to repeat: a second call finds no timers and a null widget. The filter is removed and
    // the surface link cut before hide(), so events that hiding causes no longer reach this
    // window.
    for (const auto& [nIDEvent, nQtTimer] : m_timers)
        killTimer(nQtTimer);
    m_timers.clear();
    if (!m_widget) return;
    QWidget* pWidget = m_widget.data();
    m_widget.clear();
    pWidget->removeEventFilter(this);
    if (auto* pSurfaceWidget = dynamic_cast<QtSurfaceWidget*>(pWidget))
        pSurfaceWidget->SetWindow(nullptr);
    pWidget->hide();
    // Later, not now: this may run inside one of the widget's own event handlers.
    pWidget->deleteLater();
}

bool QtNativeWindow::eventFilter(QObject* pWatched, QEvent* pEvent) {
    // Events for any other watched object pass through untouched.
    if (pWatched != m_widget.data()) return false;
    // Windows destroyed by the handlers below are freed when this scope closes, and not before.
    WindowSystem::Scope scope;
    bool bConsumed = false;
    switch (pEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        bConsumed = FilterInput(pEvent);
        break;
    case QEvent::Resize:
        // Not consumed, so the widget still handles its own resize.
        WindowSystem::Resized(this);
        break;
    case QEvent::Close:
        // The window decides: WM_CLOSE's default processing destroys it.
        pEvent->ignore();
        bConsumed = true;
        WindowSystem::CloseRequested(this);
        break;
    case QEvent::FocusIn:
        // Also not consumed; the widget keeps its normal focus handling.
        WindowSystem::FocusGained(this);
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        bConsumed = FilterDrop(pEvent);
        break;
    default:
        break;
    }
    return bConsumed;
}

bool QtNativeWindow::FilterInput(QEvent* pEvent) {
    // m_pInput stays set only for the duration of the WindowSystem call below, which is when
    // ForwardInputToWidget can find it.
    m_pInput = pEvent;
    bool bConsumed = false;
    if (pEvent->type() == QEvent::Wheel) {
        auto* pWheel = static_cast<QWheelEvent*>(pEvent);
        // Only the vertical delta is used; a purely horizontal wheel (y == 0) is not consumed and
        // goes to the widget. A delta of 40000 would be clamped to 32767 to fit the short.
        const int nDelta = pWheel->angleDelta().y();
        if (nDelta != 0) {
            bConsumed = true;
            WindowSystem::WheelInput(this, static_cast<short>(std::clamp(nDelta, -32768, 32767)),
                                     ToPoint(pWheel->globalPosition()),
                                     MouseKeyFlags(pWheel->buttons(), pWheel->modifiers()));
        }
    } else if (pEvent->type() == QEvent::KeyPress || pEvent->type() == QEvent::KeyRelease) {
        bConsumed = FilterKey(pEvent);
    } else {
        auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        const UINT message = pEvent->type() == QEvent::MouseMove
                                 ? WM_MOUSEMOVE
                                 : MouseButtonMessage(pEvent->type(), pMouse->button());
        // Buttons with no message give 0, and the event is left for the widget.
        if (message != 0) {
            bConsumed = true;
            WindowSystem::MouseInput(this, message, ToPoint(pMouse->globalPosition()),
                                     MouseKeyFlags(pMouse->buttons(), pMouse->modifiers()));
        }
    }
    // Still allocated here: windows destroyed meanwhile are freed when the caller's scope closes.
    m_pInput = nullptr;
    // Marks the event as handled so Qt does not propagate it to parent widgets.
    if (bConsumed) pEvent->accept();
    return bConsumed;
}

bool QtNativeWindow::FilterKey(QEvent* pEvent) {
    auto* pKey = static_cast<QKeyEvent*>(pEvent);
    // A key a child widget left unused travels up to its parents; it was reported already.
    if (QApplication::focusWidget() != nullptr && QApplication::focusWidget() != m_widget.data())
        return false;
    const int nVirtKey = VirtualKeyOf(pKey->key());
    // Keys without a virtual key, such as a function key missing from the table, go straight to
    // the widget.
    if (nVirtKey == 0) return false;
    WindowSystem::KeyInput(this, pEvent->type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP,
                           nVirtKey);
    return true;
}

bool QtNativeWindow::event(QEvent* pEvent) {
    if (pEvent->type() == PostedMessageEvent::EventType()) {
        const auto* pPosted = static_cast<PostedMessageEvent*>(pEvent);
        WindowSystem::Scope scope;
        WindowSystem::DeliverPosted(this, pPosted->m_message, pPosted->m_wParam, pPosted->m_lParam);
        return true;
    }
    // Other events, timer events among them, take QObject's usual dispatch.
    return QObject::event(pEvent);
}

void QtNativeWindow::timerEvent(QTimerEvent* pEvent) {
    for (const auto& [nIDEvent, nQtTimer] : m_timers) {
        if (nQtTimer == pEvent->timerId()) {
            // The id is copied and the loop left at once, because the handler may call StopTimer
            // or Dispose, which erase the map entry the loop refers to.
            const UINT_PTR nID = nIDEvent;
            WindowSystem::Scope scope;
            WindowSystem::TimerFired(this, nID);
            return;
        }
    }
}
