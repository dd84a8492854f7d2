/*
 * Builds a window's record from its creation parameters; the client surface starts at the
 * rectangle's size, and WindowSystem later matches it to the real client size.
 */
#include "platform/window/NativeWindow.h"

#include "platform/gdi/CDC.h"
#include "platform/window/CWnd.h"

NativeWindow::NativeWindow(const WindowCreateParams& params)
    : m_text(params.windowName), m_style(params.style), m_exStyle(params.exStyle), m_id(params.id),
      m_surface(std::make_shared<PixelSurface>(params.rect.Width(), params.rect.Height())),
      m_className(params.className) {}

NativeWindow::~NativeWindow() = default;
