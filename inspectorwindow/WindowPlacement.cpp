#include "inspectorwindow/WindowPlacement.h"

#include <algorithm>

namespace {

// The gap left between the two windows' frames.
constexpr int kGap = 8;

} // namespace

QSize FirstWindowSize(QSize wanted, const QRect& available) {
    if (!available.isValid()) return wanted;
    return wanted.boundedTo(QSize(available.width() * 9 / 10, available.height() * 9 / 10));
}

QRect PlaceBeside(const QRect& owner, const QRect& keep, QSize size, const QRect& available) {
    size = size.boundedTo(available.size());
    const int nTop = std::clamp(owner.top(), available.top(),
                                std::max(available.top(), available.bottom() + 1 - size.height()));
    const int nRightRoom = available.right() - owner.right() - kGap;
    const int nLeftRoom = owner.left() - available.left() - kGap;
    if (nRightRoom >= size.width()) return {QPoint(owner.right() + 1 + kGap, nTop), size};
    if (nLeftRoom >= size.width()) return {QPoint(owner.left() - kGap - size.width(), nTop), size};
    // Neither side holds it: over the owner, right of what must stay in view, as wide as the
    // screen leaves it there (down to half its width, then against the screen's right edge).
    const int nLeft = std::max(available.left(), keep.isValid() ? keep.right() + 1 + kGap : 0);
    const int nWidth = std::min(size.width(), available.right() + 1 - nLeft);
    if (nWidth >= size.width() / 2) return {nLeft, nTop, nWidth, size.height()};
    return {QPoint(available.right() + 1 - size.width(), nTop), size};
}
