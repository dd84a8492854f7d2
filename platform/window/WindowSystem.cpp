/*
 * Keeps every live window in one global state (live map, top-level list, focus, capture, message
 * stack) and is the only code that changes window records. Messages go through Send, which pushes
 * the message, calls the owner's WindowProc or the class procedure, and turns exceptions into an
 * error box. Destroy moves freed windows to a pending list, and the outermost Scope frees them
 * once its depth returns to zero, while no window code is still running. Creation, resizing and
 * invalidation share one painting path: collect an invalid rectangle, erase it with the class
 * colour, then send WM_PAINT.
 */
#include "platform/window/WindowSystem.h"

#include "platform/MessageBox.h"
#include "platform/gdi/CDC.h"
#include "platform/window/CWnd.h"
#include "platform/window/WindowBackend.h"
#include "platform/window/WindowClassRegistry.h"
#include "platform/window/WindowSystemState.h"

#include <algorithm>
#include <exception>

WindowSystemState& WindowState() {
    // Allocated on first use and never deleted, so the state outlives any static object that
    // touches windows.
    static auto* pState = new WindowSystemState;
    return *pState;
}

namespace {

constexpr const char* kUnknownExceptionText = "发生了未知错误。";

// A COLORREF (0x00BBGGRR) as a surface pixel (0xFFRRGGBB).
std::uint32_t PixelOf(COLORREF color) {
    // Example: RGB(240,240,240) gives 0xFFF0F0F0, and COLORREF 0x000000FF gives 0xFFFF0000; the
    // alpha byte is always set.
    return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(color)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
}

void FillSurface(PixelSurface& surface, const CRect& rect, std::uint32_t pixel) {
    CRect rc;
    // The rectangle is clipped to the surface first; one wholly outside it fills nothing.
    if (!rc.IntersectRect(rect, CRect(0, 0, surface.width, surface.height))) return;
    for (int y = rc.top; y < rc.bottom; ++y) {
        std::uint32_t* pRow = surface.Row(y);
        std::fill(pRow + rc.left, pRow + rc.right, pixel);
    }
}

CRect UnionOf(const CRect& a, const CRect& b) {
    // An empty rectangle adds nothing, so the bounding box doesn't grow toward (0,0) from an empty
    // invalid area.
    if (a.IsRectEmpty()) return b;
    if (b.IsRectEmpty()) return a;
    return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

void ShowException(const char* pszText) {
    try {
        AfxMessageBox(
            CString(pszText != nullptr && *pszText != '\0' ? pszText : kUnknownExceptionText),
            MB_OK | MB_ICONERROR);
    } catch (...) {
        // A presenter that fails cannot be reported any further; the program goes on.
    }
}

void CollectTree(HWND hWnd, std::vector<HWND>& tree) {
    // Pre-order: each parent comes before all its descendants, so walking the list backwards
    // reaches every child before its parent.
    tree.push_back(hWnd);
    for (HWND hChild : hWnd->Children())
        CollectTree(hChild, tree);
}

// Resizes the client surface to the client size, keeping the pixels both share; true if changed.
bool SyncSurface(HWND hWnd) {
    const CSize size = hWnd->ClientSize();
    PixelSurface& surface = *hWnd->Surface();
    // A negative reported size is treated as zero.
    const int cx = std::max(0, static_cast<int>(size.cx));
    const int cy = std::max(0, static_cast<int>(size.cy));
    if (surface.width == cx && surface.height == cy) return false;
    // Example: growing 100x50 to 120x60 keeps the old pixels at the top-left and fills the new
    // strips with the class background.
    PixelSurface resized(cx, cy);
    std::fill(resized.pixels.begin(), resized.pixels.end(), PixelOf(hWnd->ClassBackground()));
    const int nCopyWidth = std::min(cx, surface.width);
    const int nCopyHeight = std::min(cy, surface.height);
    for (int y = 0; y < nCopyHeight; ++y)
        std::copy_n(surface.Row(y), nCopyWidth, resized.Row(y));
    // Replaced in place: the window DC holds this same surface object.
    surface = std::move(resized);
    return true;
}

} // namespace

WindowSystem::Scope::Scope() {
    ++WindowState().nDepth;
}

WindowSystem::Scope::~Scope() {
    if (--WindowState().nDepth == 0) FreeDestroyed();
}

void WindowSystem::FreeDestroyed() {
    WindowSystemState& state = WindowState();
    // The swap and clear repeat until the list stays empty, so windows queued while others are
    // being freed are freed as well.
    while (!state.destroyed.empty()) {
        std::vector<std::unique_ptr<NativeWindow>> freed;
        freed.swap(state.destroyed);
        freed.clear();
    }
}

bool WindowSystem::IsLive(HWND hWnd) {
    // Liveness is only membership in the live map, so a stale handle is compared but never
    // dereferenced.
    return hWnd != nullptr && WindowState().live.count(hWnd) != 0;
}

HWND WindowSystem::Create(const WindowCreateParams& params, CWnd* pOwner) {
    WindowBackend* pBackend = GetWindowBackend();
    if (pBackend == nullptr) return nullptr;
    if (params.parent != nullptr && (!IsLive(params.parent) || params.parent->m_bDestroying))
        return nullptr;
    if ((params.style & WS_CHILD) != 0 && params.parent == nullptr) return nullptr;
    const std::optional<WindowClassInfo> windowClass = WindowClassRegistry::Find(params.className);
    if (!windowClass) return nullptr;

    // The scope keeps any window destroyed by the messages below in memory until Create returns.
    Scope scope;
    WindowCreateParams created = params;
    // Negative sizes clamp to zero; e.g. left 50 with right 20 becomes an empty rectangle at x 50.
    created.rect.right = std::max(created.rect.right, created.rect.left);
    created.rect.bottom = std::max(created.rect.bottom, created.rect.top);
    std::unique_ptr<NativeWindow> native = pBackend->CreateNativeWindow(created);
    if (!native) return nullptr;
    HWND hWnd = native.get();
    hWnd->SetClass(windowClass->pfnProc, windowClass->crBackground);
    hWnd->m_parent = created.parent;
    WindowSystemState& state = WindowState();
    state.live.emplace(hWnd, std::move(native));
    if (created.parent != nullptr) created.parent->m_children.push_back(hWnd);
    if ((created.style & WS_CHILD) == 0) state.topLevels.push_back(hWnd);
    SyncSurface(hWnd);
    // SyncSurface fills only when the size changes, so the background is filled here in every
    // case.
    std::fill(hWnd->m_surface->pixels.begin(), hWnd->m_surface->pixels.end(),
              PixelOf(hWnd->ClassBackground()));

    // The owner is bound before WM_CREATE so that its WindowProc receives the creation messages.
    if (pOwner != nullptr) {
        pOwner->m_hWnd = hWnd;
        hWnd->m_pPermanent = pOwner;
        pOwner->PreSubclassWindow();
    }
    // A WM_CREATE result of -1 aborts creation; lParam points at the adjusted parameters, valid
    // only during the call.
    if (Send(hWnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&created)) == -1) {
        Destroy(hWnd);
        return nullptr;
    }
    if (!IsLive(hWnd)) return nullptr;
    const CSize size = hWnd->ClientSize();
    // The size is packed as two 16-bit halves; e.g. 640x480 gives low word 640 and high word 480.
    Send(hWnd, WM_SIZE, SIZE_RESTORED,
         MAKELPARAM(static_cast<WORD>(size.cx), static_cast<WORD>(size.cy)));
    Invalidate(hWnd, nullptr);
    UpdateWindow(hWnd);
    if (IsLive(hWnd) && (created.style & WS_VISIBLE) != 0) {
        // WS_VISIBLE is cleared first, so Show sees a real change and sends WM_SHOWWINDOW; a child
        // is just marked visible without that message.
        hWnd->m_style &= ~WS_VISIBLE;
        if ((created.style & WS_CHILD) != 0) {
            hWnd->m_style |= WS_VISIBLE;
            hWnd->SetShown(true);
        } else {
            Show(hWnd, true);
        }
    }
    return IsLive(hWnd) ? hWnd : nullptr;
}

void WindowSystem::Destroy(HWND hWnd) {
    // A second call during destruction, for example from WM_DESTROY, does nothing.
    if (!IsLive(hWnd) || hWnd->m_bDestroying) return;
    Scope scope;
    WindowSystemState& state = WindowState();
    std::vector<HWND> tree;
    CollectTree(hWnd, tree);
    for (HWND h : tree) {
        // The whole subtree is marked dying before any message goes out, so no handler can give
        // focus, capture or new children to any part of it.
        h->m_bDestroying = true;
        if (state.capture == h) state.capture = nullptr;
        if (state.focus == h) state.focus = nullptr;
    }
    // Only the root is hidden; IsVisible reports its descendants hidden through the parent chain.
    hWnd->m_style &= ~WS_VISIBLE;
    hWnd->SetShown(false);
    // The window hears of its end before its children do.
    for (HWND h : tree)
        Send(h, WM_DESTROY, 0, 0);
    // Children are freed before their parents.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        HWND h = *it;
        if (!IsLive(h)) continue;
        Send(h, WM_NCDESTROY, 0, 0);
        CWnd* pPermanent = h->m_pPermanent;
        // The owner is unbound and the handle-only wrapper emptied, so no later message reaches
        // either for this window.
        h->m_pPermanent = nullptr;
        if (h->m_pTemporary) h->m_pTemporary->m_hWnd = nullptr;
        // Detaching the window DC means drawing through a DC someone still holds no longer reaches
        // this surface.
        if (h->m_windowDC) h->m_windowDC->AttachSurface(nullptr, {});
        if (state.capture == h) state.capture = nullptr;
        if (state.focus == h) state.focus = nullptr;
        h->Dispose();
        // For the root this leaves its surviving parent's child list; inner windows' parents are
        // themselves freed later in this loop.
        if (h->m_parent != nullptr && IsLive(h->m_parent)) {
            auto& siblings = h->m_parent->m_children;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), h), siblings.end());
        }
        state.topLevels.erase(std::remove(state.topLevels.begin(), state.topLevels.end(), h),
                              state.topLevels.end());
        // The native object waits on the pending list, because callers up the stack may still hold
        // hWnd.
        auto node = state.live.extract(h);
        state.destroyed.push_back(std::move(node.mapped()));
        // PostNcDestroy runs after the handle is cleared, so an owner that deletes itself there
        // leaves no link behind; its exceptions are reported, not rethrown.
        if (pPermanent != nullptr) {
            pPermanent->m_hWnd = nullptr;
            try {
                pPermanent->PostNcDestroy();
            } catch (const std::exception& e) {
                ShowException(e.what());
            } catch (...) {
                ShowException(nullptr);
            }
        }
    }
}

HWND WindowSystem::FindChild(HWND hParent, UINT nID) {
    if (!IsLive(hParent)) return nullptr;
    for (HWND hChild : hParent->m_children) {
        // Only direct children are searched; when ids repeat, the earliest created one wins.
        if (hChild->m_id == nID) return hChild;
    }
    return nullptr;
}

bool WindowSystem::Bind(HWND hWnd, CWnd* pWnd) {
    // An existing owner is never replaced; a second object gets false.
    if (!IsLive(hWnd) || hWnd->m_bDestroying || hWnd->m_pPermanent != nullptr) return false;
    hWnd->m_pPermanent = pWnd;
    return true;
}

void WindowSystem::Unbind(HWND hWnd, CWnd* pWnd) {
    // Only the bound owner can unbind itself, so a stale object cannot unbind a newer one.
    if (IsLive(hWnd) && hWnd->m_pPermanent == pWnd) hWnd->m_pPermanent = nullptr;
}

CWnd* WindowSystem::HandleWrapper(HWND hWnd) {
    if (!IsLive(hWnd)) return nullptr;
    // One wrapper is made per window and reused until the native window is freed.
    if (!hWnd->m_pTemporary) {
        hWnd->m_pTemporary = std::make_unique<CWnd>();
        hWnd->m_pTemporary->m_hWnd = hWnd;
    }
    return hWnd->m_pTemporary.get();
}

void WindowSystem::SetText(HWND hWnd, const CString& text) {
    if (!IsLive(hWnd)) return;
    hWnd->m_text = text;
    hWnd->TextChanged();
}

bool WindowSystem::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd) {
    if (!IsLive(hWnd)) return false;
    const DWORD dwOld = hWnd->m_style;
    const DWORD dwNew = (dwOld & ~dwRemove) | dwAdd;
    // An unchanged style makes no backend call and returns false.
    if (dwNew == dwOld) return false;
    hWnd->m_style = dwNew;
    hWnd->StyleChanged(dwOld);
    return true;
}

bool WindowSystem::ModifyExStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd) {
    if (!IsLive(hWnd)) return false;
    const DWORD dwOld = hWnd->m_exStyle;
    const DWORD dwNew = (dwOld & ~dwRemove) | dwAdd;
    if (dwNew == dwOld) return false;
    hWnd->m_exStyle = dwNew;
    hWnd->StyleChanged(hWnd->m_style);
    return true;
}

LRESULT WindowSystem::Send(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsLive(hWnd)) return 0;
    Scope scope;
    WindowSystemState& state = WindowState();
    // The message stack lets CurrentMessage report the innermost message while sends nest.
    state.messages.push_back(MSG{hWnd, message, wParam, lParam, CPoint()});
    struct PopMessage {
        ~PopMessage() { WindowState().messages.pop_back(); }
    } popMessage;
    try {
        // A bound owner's WindowProc takes precedence over the class procedure.
        if (CWnd* pWnd = hWnd->m_pPermanent) return pWnd->WindowProc(message, wParam, lParam);
        return CallWindowClassProc(hWnd, message, wParam, lParam);
    } catch (const std::exception& e) {
        ShowException(e.what());
    } catch (...) {
        ShowException(nullptr);
    }
    // A throwing handler yields 0 after its error box.
    return 0;
}

const MSG* WindowSystem::CurrentMessage() {
    const WindowSystemState& state = WindowState();
    // The pointer stays valid only until the current Send returns.
    return state.messages.empty() ? nullptr : &state.messages.back();
}

HWND WindowSystem::Focus() {
    HWND hFocus = WindowState().focus;
    return IsLive(hFocus) ? hFocus : nullptr;
}

HWND WindowSystem::SetFocus(HWND hWnd) {
    // A dead or dying target leaves focus unchanged and returns the current focus.
    if (hWnd != nullptr && (!IsLive(hWnd) || hWnd->m_bDestroying)) return Focus();
    Scope scope;
    HWND hOld = Focus();
    // Focus changes before any message, so WM_KILLFOCUS handlers already see the new focus;
    // refocusing the same window only calls TakeFocus again.
    WindowState().focus = hWnd;
    if (hWnd != nullptr) hWnd->TakeFocus();
    if (hOld == hWnd) return hOld;
    if (hOld != nullptr) Send(hOld, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    // WM_SETFOCUS is skipped if a WM_KILLFOCUS handler moved focus elsewhere.
    if (hWnd != nullptr && Focus() == hWnd)
        Send(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(hOld), 0);
    return hOld;
}

void WindowSystem::FocusGained(HWND hWnd) {
    // Unlike SetFocus, this never calls TakeFocus, and a window that already has focus gets no
    // messages.
    if (!IsLive(hWnd) || hWnd->m_bDestroying || Focus() == hWnd) return;
    Scope scope;
    HWND hOld = Focus();
    WindowState().focus = hWnd;
    if (hOld != nullptr) Send(hOld, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    if (Focus() == hWnd) Send(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(hOld), 0);
}

HWND WindowSystem::Capture() {
    HWND hCapture = WindowState().capture;
    return IsLive(hCapture) ? hCapture : nullptr;
}

HWND WindowSystem::SetCapture(HWND hWnd) {
    HWND hOld = Capture();
    // A dead or dying window doesn't take capture; the previous capture is returned either way.
    if (IsLive(hWnd) && !hWnd->m_bDestroying) WindowState().capture = hWnd;
    return hOld;
}

void WindowSystem::ReleaseCapture() {
    WindowState().capture = nullptr;
}

bool WindowSystem::IsVisible(HWND hWnd) {
    if (!IsLive(hWnd)) return false;
    // The walk climbs only through child windows, so any hidden ancestor up to the top-level
    // window makes this one invisible.
    for (HWND h = hWnd; h != nullptr; h = (h->m_style & WS_CHILD) != 0 ? h->m_parent : nullptr) {
        if ((h->m_style & WS_VISIBLE) == 0) return false;
    }
    return true;
}

bool WindowSystem::Show(HWND hWnd, bool bShow) {
    if (!IsLive(hWnd)) return false;
    const bool bWasVisible = (hWnd->m_style & WS_VISIBLE) != 0;
    if (bWasVisible == bShow) return bWasVisible;
    Scope scope;
    Send(hWnd, WM_SHOWWINDOW, bShow ? TRUE : FALSE, 0);
    // If WM_SHOWWINDOW destroyed the window or began destroying it, the style keeps its old
    // visibility.
    if (!IsLive(hWnd) || hWnd->m_bDestroying) return bWasVisible;
    if (bShow)
        hWnd->m_style |= WS_VISIBLE;
    else
        hWnd->m_style &= ~WS_VISIBLE;
    hWnd->SetShown(bShow);
    return bWasVisible;
}

void WindowSystem::Move(HWND hWnd, const CRect& rect, bool /*bRepaint*/) {
    if (!IsLive(hWnd)) return;
    CRect rc = rect;
    rc.right = std::max(rc.right, rc.left);
    rc.bottom = std::max(rc.bottom, rc.top);
    hWnd->SetGeometry(rc);
    Resized(hWnd);
}

CDC* WindowSystem::GetDC(HWND hWnd) {
    if (!IsLive(hWnd) || hWnd->m_bDestroying) return nullptr;
    // One window DC per window is made on first request and reused until ReleaseDC; drawing
    // through it requests a repaint of the changed area.
    if (!hWnd->m_windowDC) {
        auto pDC = std::make_unique<CDC>();
        pDC->AttachSurface(hWnd->m_surface, [hWnd](const CRect& rcChanged) {
            if (IsLive(hWnd)) hWnd->RequestRepaint(rcChanged);
        });
        hWnd->m_windowDC = std::move(pDC);
    }
    return hWnd->m_windowDC.get();
}

bool WindowSystem::ReleaseDC(HWND hWnd, CDC* pDC) {
    // Only this window's own DC can be released here.
    if (!IsLive(hWnd) || pDC == nullptr || hWnd->m_windowDC.get() != pDC) return false;
    hWnd->m_windowDC->AttachSurface(nullptr, {});
    hWnd->m_windowDC.reset();
    return true;
}

void WindowSystem::Invalidate(HWND hWnd, const CRect* pRect) {
    if (!IsLive(hWnd)) return;
    const CRect rcClient(0, 0, hWnd->m_surface->width, hWnd->m_surface->height);
    CRect rc = rcClient;
    // A null rectangle means the whole client area; one lying outside it is ignored.
    if (pRect != nullptr && !rc.IntersectRect(*pRect, rcClient)) return;
    if (rc.IsRectEmpty()) return;
    // Invalid areas merge into one bounding box; e.g. (0,0,10,10) and (20,20,30,30) give
    // (0,0,30,30).
    hWnd->m_rcInvalid = UnionOf(hWnd->m_rcInvalid, rc);
    hWnd->RequestRepaint(rc);
}

void WindowSystem::UpdateWindow(HWND hWnd) {
    if (!IsLive(hWnd) || hWnd->m_rcInvalid.IsRectEmpty()) return;
    Scope scope;
    const CRect rc = hWnd->m_rcInvalid;
    // Cleared before WM_PAINT, so any invalidation made inside the paint handler waits for the
    // next update.
    hWnd->m_rcInvalid.SetRectEmpty();
    FillSurface(*hWnd->m_surface, rc, PixelOf(hWnd->ClassBackground()));
    hWnd->RequestRepaint(rc);
    Send(hWnd, WM_PAINT, 0, 0);
}

void WindowSystem::PaintPending(HWND hWnd) {
    UpdateWindow(hWnd);
}

void WindowSystem::Resized(HWND hWnd) {
    if (!IsLive(hWnd) || hWnd->m_bDestroying) return;
    Scope scope;
    // An unchanged client size sends no messages.
    if (!SyncSurface(hWnd)) return;
    const PixelSurface& surface = *hWnd->m_surface;
    Send(hWnd, WM_SIZE, SIZE_RESTORED,
         MAKELPARAM(static_cast<WORD>(surface.width), static_cast<WORD>(surface.height)));
    Invalidate(hWnd, nullptr);
    UpdateWindow(hWnd);
}

void WindowSystem::TimerFired(HWND hWnd, UINT_PTR nIDEvent) {
    // Ticks, posted messages and close requests all go through Send, so a window freed meanwhile
    // drops them silently.
    Send(hWnd, WM_TIMER, static_cast<WPARAM>(nIDEvent), 0);
}

void WindowSystem::DeliverPosted(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Send(hWnd, message, wParam, lParam);
}

void WindowSystem::CloseRequested(HWND hWnd) {
    Send(hWnd, WM_CLOSE, 0, 0);
}

std::vector<HWND> WindowSystem::TopLevelWindows() {
    // A copy is returned, so callers may destroy windows while walking it.
    return WindowState().topLevels;
}
