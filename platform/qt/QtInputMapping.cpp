/*
 * Translates Qt input into window-message terms and back: held buttons and modifiers into MK_
 * flags, button presses and releases into button messages, Qt key codes into virtual keys and the
 * reverse, and fractional positions into whole message coordinates. Both key directions pass
 * digits and letters through unchanged and look every other key up in the one shared table, so a
 * key missing from that table gives 0 either way.
 */
#include "platform/qt/QtInputMapping.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Virtual keys and the Qt keys they stand for.
constexpr std::pair<int, int> kKeys[] = {
    {VK_TAB, Qt::Key_Tab},         {VK_RETURN, Qt::Key_Return}, {VK_SHIFT, Qt::Key_Shift},
    {VK_CONTROL, Qt::Key_Control}, {VK_MENU, Qt::Key_Alt},      {VK_ESCAPE, Qt::Key_Escape},
    {VK_SPACE, Qt::Key_Space},     {VK_PRIOR, Qt::Key_PageUp},  {VK_NEXT, Qt::Key_PageDown},
    {VK_END, Qt::Key_End},         {VK_HOME, Qt::Key_Home},     {VK_LEFT, Qt::Key_Left},
    {VK_UP, Qt::Key_Up},           {VK_RIGHT, Qt::Key_Right},   {VK_DOWN, Qt::Key_Down},
};

} // namespace

// Alt has no MK_ flag, so AltModifier is dropped; the left button held with Shift gives MK_LBUTTON
// | MK_SHIFT.
UINT MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    UINT nFlags = 0;
    if (buttons & Qt::LeftButton) nFlags |= MK_LBUTTON;
    if (buttons & Qt::RightButton) nFlags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) nFlags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) nFlags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) nFlags |= MK_CONTROL;
    return nFlags;
}

UINT MouseButtonMessage(QEvent::Type type, Qt::MouseButton button) {
    // A double click arrives as a second press, as for windows without double-click messages.
    const bool bDown = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    // Any other button, such as a back or forward button, gives 0, which callers take as no
    // message.
    switch (button) {
    case Qt::LeftButton:
        return bDown ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case Qt::RightButton:
        return bDown ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case Qt::MiddleButton:
        return bDown ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default:
        return 0;
    }
}

int VirtualKeyOf(int qtKey) {
    // Both Key_Enter and Key_Return give VK_RETURN, but the table lists only Key_Return, so
    // QtKeyOf(VK_RETURN) always gives Key_Return.
    if (qtKey == Qt::Key_Enter) return VK_RETURN;
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey; // digits and letters share their codes
    // Linear search; the first pair with a matching Qt key wins.
    for (const auto& [nVirtKey, nQtKey] : kKeys) {
        if (nQtKey == qtKey) return nVirtKey;
    }
    return 0;
}

int QtKeyOf(int nVirtKey) {
    if ((nVirtKey >= '0' && nVirtKey <= '9') || (nVirtKey >= 'A' && nVirtKey <= 'Z'))
        return nVirtKey;
    for (const auto& [nKey, nQtKey] : kKeys) {
        if (nKey == nVirtKey) return nQtKey;
    }
    return 0;
}

CPoint ToPoint(const QPointF& point) {
    // Clamped to the 16-bit range that mouse messages carry.
    const auto whole = [](double v) {
        // Floor first, then clamp: -0.5 becomes -1, and 40000.7 becomes 32767.
        return static_cast<LONG>(std::clamp(std::floor(v), -32768.0, 32767.0));
    };
    return CPoint(whole(point.x()), whole(point.y()));
}
