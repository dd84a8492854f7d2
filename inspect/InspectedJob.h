#pragma once
// The raster the inspector looks at: the decoded 8-bit layers (shared with their owner, never
// copied), the file's bits per dot and its resolution on each axis.
#include "prn/DotCodes.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <string>
#include <vector>

struct InspectedJob {
    // cv::Mat headers share the owner's pixels; the owner must not change them while in use.
    std::vector<cv::Mat> layers;
    unsigned nColorBit = 8;
    int nDpiX = 0;
    int nDpiY = 0;

    int Width() const { return layers.empty() ? 0 : layers[0].cols; }
    int Height() const { return layers.empty() ? 0 : layers[0].rows; }
    int LayerCount() const { return static_cast<int>(layers.size()); }

    // The dot value the reader gives a full dot at this depth: 255, or 240 at 4 bits.
    unsigned FullValue() const {
        return DotCodes::ReadBackValue(nColorBit, DotCodes::MaxCode(nColorBit));
    }
    unsigned MaxCode() const { return DotCodes::MaxCode(nColorBit); }

    // Empty when the layers can be walked safely: 1..8 layers of one size, 8-bit single channel,
    // at a supported depth; otherwise a message saying what is wrong.
    std::string Problem() const;
};
