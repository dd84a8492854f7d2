#pragma once
// Translations between Qt's input vocabulary and window messages, key flags and virtual keys.
#include "platform/window/Messages.h"
#include <QEvent>
#include <QPointF>

// MK_ flags for the buttons held and the keyboard modifiers.
UINT MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
// The button message for a press or release of a button; 0 for buttons without one.
UINT MouseButtonMessage(QEvent::Type type, Qt::MouseButton button);
// The virtual key of a Qt key; 0 when there is none.
int VirtualKeyOf(int qtKey);
// The Qt key of a virtual key; 0 when there is none.
int QtKeyOf(int nVirtKey);
// A screen position in whole pixels (rounded down, so -0.5 stays left of 0).
CPoint ToPoint(const QPointF& point);
