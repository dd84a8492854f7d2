#pragma once
// Where top-level windows go on the screen. Positions are those of the window's frame (the
// window manager's border and title bar), so that a title bar is never pushed off the screen;
// sizes are those of the client area, which stay exact.
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// What the window manager adds around a client area, as a visible framed window shows it;
// nothing while no window has a frame yet.
QSize WindowFrameExtra();
// The frame around the window's client area: its own when the window manager has told it,
// else WindowFrameExtra.
QSize FrameExtraOf(const QWidget& window);
// The frame position that keeps a frame of that size inside the area as far as its size
// allows (the top-left corner wins when it is larger).
QPoint FramePositionInside(QPoint topLeft, QSize frame, const QRect& area);
// The position that centres a frame of that size on the target rectangle, kept inside the area
// (when the area is not empty).
QPoint CentredFramePosition(const QRect& target, QSize frame, const QRect& area);
// The available area of the screen the widget is on; empty when there is no screen.
QRect AvailableScreenArea(const QWidget& widget);
