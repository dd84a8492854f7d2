#pragma once
// Where the inspector's window goes on the screen: its first size within the screen's available
// area, and its place beside the main dialog where there is room, else over the side of the
// screen with more room, so that as much of the dialog as possible (its list) stays in view.
#include <QRect>
#include <QSize>

// The wanted size bounded by nine tenths of the available area (room for the frame).
QSize FirstWindowSize(QSize wanted, const QRect& available);

// The frame of a window of the given size beside the owner's frame, inside the available area;
// where neither side has room, right of `keep` (the owner's part that must stay in view, its
// list), narrower if need be, down to half its width.
QRect PlaceBeside(const QRect& owner, const QRect& keep, QSize size, const QRect& available);
