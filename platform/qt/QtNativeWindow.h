#pragma once
// A native window on a QWidget: places and shows the widget, runs the window's timers and posted
// messages, and turns the widget's Qt input into window messages (through an event filter, so
// any widget kind can be wrapped). Events it does not turn into messages go on to the widget.
// Input that became a message reaches the widget itself only as the message's default
// processing: the class procedure of a Qt control calls ForwardInputToWidget (QtControlProc
// does), so a subclass handler that does not call its base keeps the input from the control.
#include "platform/window/NativeWindow.h"
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <map>

class QtNativeWindow : public QObject, public NativeWindow {
public:
    // Takes ownership of the widget (already parented to the parent window's widget).
    QtNativeWindow(const WindowCreateParams& params, QWidget* pWidget);
    ~QtNativeWindow() override;

    // The widget of a window made by the Qt backend; null for any other handle.
    static QWidget* WidgetOf(HWND hWnd);
    // Lets the window's widget handle the Qt input event that is now being dispatched to this
    // window as a message; false when there is none (or it went to another window).
    static bool ForwardInputToWidget(HWND hWnd);
    QWidget* Widget() const { return m_widget.data(); }

    void SetGeometry(const CRect& rect) override;
    CSize ClientSize() const override;
    CPoint ClientOriginOnScreen() const override;
    void SetShown(bool bShown) override;
    void RequestRepaint(const CRect& rcClient) override;
    void TakeFocus() override;
    void StartTimer(UINT_PTR nIDEvent, UINT nElapse) override;
    bool StopTimer(UINT_PTR nIDEvent) override;
    void Post(UINT message, WPARAM wParam, LPARAM lParam) override;
    void TextChanged() override;
    void StyleChanged(DWORD oldStyle) override;
    void Dispose() override;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    bool event(QEvent* pEvent) override;
    void timerEvent(QTimerEvent* pEvent) override;

private:
    bool FilterKey(QEvent* pEvent);
    bool FilterInput(QEvent* pEvent);
    // Drag enter, move and drop of files on a window that accepts them (WM_DROPFILES).
    bool FilterDrop(QEvent* pEvent);

    QPointer<QWidget> m_widget;
    std::map<UINT_PTR, int> m_timers; // window timer id -> Qt timer id
    QEvent* m_pInput = nullptr;       // the input event being dispatched, until forwarded
};

// The class procedure for windows whose widget is a Qt control (a button, a list): mouse, wheel
// and key messages go on to the widget; everything else gets DefWindowProc.
LRESULT QtControlProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
