#pragma once
// Figures the image view's layout and its mouse handling share.

namespace ViewMetrics {
inline constexpr double kMaxZoom = 8.0;
inline constexpr double kMinZoom = 1.0;
// Half the side of the box reported for a click without movement, and of a marker.
inline constexpr int kBoxHalf = 5;
} // namespace ViewMetrics
