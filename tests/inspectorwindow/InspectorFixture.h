#pragma once
// A small patterned job and helpers that drive the inspector's view with real input events.
#include "inspect/DotShader.h"
#include "inspectorwindow/InspectorView.h"
#include "tests/inspect/InspectJobs.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

// 640 x 480 dots, four layers of distinct patterns: cyan an 8-dot checkerboard, magenta every
// third column, yellow every fifth row, black the diagonal.
inline InspectedJob TestJob(unsigned nColorBit = 8) {
    return PatternJob(nColorBit, 4, 640, 480, [](int l, int x, int y) {
        switch (l) {
        case 0:
            return (x / 8 + y / 8) % 2 == 0;
        case 1:
            return x % 3 == 0;
        case 2:
            return y % 5 == 0;
        default:
            return x == y;
        }
    });
}

inline void SendMouse(QWidget* pWidget, QEvent::Type type, QPointF point, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {}) {
    QMouseEvent event(type, point, pWidget->mapToGlobal(point), button, buttons, modifiers);
    QApplication::sendEvent(pWidget, &event);
}

// Presses at `from`, moves in steps to `to` and releases there.
inline void Drag(QWidget* pWidget, QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = {}) {
    SendMouse(pWidget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
    for (int i = 1; i <= 4; ++i)
        SendMouse(pWidget, QEvent::MouseMove, from + (to - from) * i / 4, Qt::NoButton,
                  Qt::LeftButton, modifiers);
    SendMouse(pWidget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
}

inline void SendWheel(QWidget* pWidget, QPointF point, int nDelta) {
    QWheelEvent event(point, pWidget->mapToGlobal(point), QPoint(), QPoint(0, nDelta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pWidget, &event);
}

// The colour the view must show for the dot under the centre of logical pixel (x, y), from the
// job's dots as the view's plates shade them; nothing when the pixel is off the job.
inline std::optional<QRgb> ExpectedAt(const InspectorView& view, int x, int y) {
    const InspectedJob& job = view.Renderer()->Job();
    const QPointF dot = view.DotAt(QPointF(x + 0.5, y + 0.5));
    const int nX = static_cast<int>(std::floor(dot.x()));
    const int nY = static_cast<int>(std::floor(dot.y()));
    if (nX < 0 || nY < 0 || nX >= job.Width() || nY >= job.Height()) return std::nullopt;
    const DotShader shader(view.Plates(), job.nColorBit);
    std::vector<std::uint8_t> values;
    for (const int nPlate : shader.Plates())
        values.push_back(job.layers[static_cast<std::size_t>(nPlate)].at<std::uint8_t>(nY, nX));
    return shader.ShadeDot(values.data());
}

// The picture as the screen shows it.
inline QImage Grab(InspectorView& view) {
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
