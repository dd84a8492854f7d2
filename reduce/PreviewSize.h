#pragma once
// The size of a preview: the largest that fits a box with the job's proportions, or the job
// scaled by a factor; never larger than the job, never below one dot a side.
#include <cstdint>

struct PreviewSize {
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
};

// The largest size inside nBoxWidth x nBoxHeight with the job's shape: its printed proportions
// from the dpi (a dot nDpiX wide and nDpiY high), or its dot counts when bSquareDots or when a dpi
// is not positive.
PreviewSize FitPreview(std::uint32_t nWidth, std::uint32_t nHeight, int nDpiX, int nDpiY,
                       std::uint32_t nBoxWidth, std::uint32_t nBoxHeight, bool bSquareDots);

// The job's dot counts times dScale (0 < dScale <= 1), rounded.
PreviewSize ScalePreview(std::uint32_t nWidth, std::uint32_t nHeight, double dScale);
