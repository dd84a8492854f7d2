/*
 * These value types serve as positions, extents and clip rectangles in LONG pixel units, with no
 * overflow checks. CRect does not keep left <= right on its own. NormalizeRect restores that
 * order, and IntersectRect clips one rectangle against another.
 */
#pragma once
// Points, sizes and rectangles in pixels. A rectangle's right and bottom edges are exclusive.
#include "platform/Types.h"
#include <algorithm>

struct CPoint {
    LONG x = 0;
    LONG y = 0;
    constexpr CPoint() = default;
    constexpr CPoint(LONG px, LONG py) : x(px), y(py) {}
    constexpr CPoint operator+(CPoint o) const { return {x + o.x, y + o.y}; }
    constexpr CPoint operator-(CPoint o) const { return {x - o.x, y - o.y}; }
    constexpr CPoint& operator+=(CPoint o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr CPoint& operator-=(CPoint o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const CPoint&) const = default;
};

struct CSize {
    LONG cx = 0;
    LONG cy = 0;
    constexpr CSize() = default;
    constexpr CSize(LONG w, LONG h) : cx(w), cy(h) {}
    constexpr bool operator==(const CSize&) const = default;
};

struct CRect {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(LONG l, LONG t, LONG r, LONG b) : left(l), top(t), right(r), bottom(b) {}
    // Right and bottom are exclusive, so a top-left of (2, 3) and a size of (4, 5) give right 6
    // and bottom 8.
    constexpr CRect(CPoint topLeft, CSize size)
        : left(topLeft.x), top(topLeft.y), right(topLeft.x + size.cx), bottom(topLeft.y + size.cy) {
    }

    constexpr LONG Width() const { return right - left; }
    constexpr LONG Height() const { return bottom - top; }
    constexpr CSize Size() const { return {Width(), Height()}; }
    constexpr CPoint TopLeft() const { return {left, top}; }
    constexpr CPoint BottomRight() const { return {right, bottom}; }
    // Integer division truncates toward zero. For left 0 and right 5 the centre x is 2; for left
    // -5 and right 0 it is -2.
    constexpr CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
    // True when the rectangle covers no pixel.
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // Unlike IsRectEmpty, this is true only for the all-zero rectangle; CRect(5, 5, 5, 5) is empty
    // but not null.
    constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Left and top inclusive, right and bottom exclusive.
    constexpr bool PtInRect(CPoint p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr void SetRect(LONG l, LONG t, LONG r, LONG b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    constexpr void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    constexpr void OffsetRect(LONG dx, LONG dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    constexpr void OffsetRect(CPoint d) { OffsetRect(d.x, d.y); }
    // Swaps reversed edges, so (10, 0, 0, 10) becomes (0, 0, 10, 10).
    constexpr void NormalizeRect() {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }
    // The overlap of a and b; empty (all zero) when they do not overlap.
    constexpr bool IntersectRect(const CRect& a, const CRect& b) {
        // All four bounds are computed before SetRect writes, so this rectangle may also be a or
        // b. Example: (0,0,10,10) and (5,5,20,20) give (5,5,10,10). By contrast, (0,0,5,5) and
        // (5,0,9,5) meet only at an exclusive edge, so the result is empty.
        SetRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
        if (IsRectEmpty()) {
            // Zeroed so that an empty overlap equals CRect() instead of keeping inverted edges.
            SetRectEmpty();
            return false;
        }
        return true;
    }
    constexpr bool operator==(const CRect&) const = default;
};
