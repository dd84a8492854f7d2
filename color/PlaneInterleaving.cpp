/*
 * Interleaves separate single-channel 8-bit planes into one multi-channel image, and splits such
 * an image back, through one shared row-copying routine. MergePlanes and SplitPlanes check their
 * input, allocate the destination and hand both to MoveRows, whose Merge flag picks the direction
 * of the copy. Rows are spread over threads, and each row goes to a MoveRow built for its channel
 * count. The caller's output is replaced only after the copy has finished.
 */
#include "color/PlaneInterleaving.h"

#include "platform/base/ParallelRows.h"

#include <cstddef>
#include <cstdint>

namespace {

// Both entry points refuse more channels than this, so the fixed pointer array in MoveRows always
// has room.
constexpr int kMaxChannels = 4;

// Visits every dot of one row, for each channel, with the plane's byte and the image's byte.
template <int Channels, bool Merge>
void MoveRow(std::uint8_t* const* pPlanes, std::uint8_t* pImage, std::size_t nCols) {
    // Image byte x * Channels + c pairs with byte x of plane c; for 3 channels, dot 2 of plane 1
    // is image byte 7.
    for (std::size_t x = 0; x < nCols; ++x)
        for (int c = 0; c < Channels; ++c) {
            if constexpr (Merge)
                pImage[x * Channels + c] = pPlanes[c][x];
            else
                pPlanes[c][x] = pImage[x * Channels + c];
        }
}

// Takes headers by value: they share the caller's dots, and give writable row pointers.
template <bool Merge> void MoveRows(std::vector<cv::Mat> planes, cv::Mat image) {
    const int nChannels = image.channels();
    const auto nCols = static_cast<std::size_t>(image.cols);
    // The work size given for each row is the interleaved row's byte count, for example 3000 for
    // 1000 columns of 3 channels.
    ForRowsInParallel(image.rows, nCols * nChannels, [&](std::size_t nBegin, std::size_t nEnd) {
        std::uint8_t* pPlanes[kMaxChannels] = {};
        for (std::size_t y = nBegin; y < nEnd; ++y) {
            const int nRow = static_cast<int>(y);
            for (int c = 0; c < nChannels; ++c)
                pPlanes[c] = planes[c].ptr<std::uint8_t>(nRow);
            std::uint8_t* pImage = image.ptr<std::uint8_t>(nRow);
            // A compile-time channel count makes the stride in MoveRow a constant; any count above
            // 3 takes the 4-channel path, which the callers cap at kMaxChannels.
            switch (nChannels) {
            case 1:
                MoveRow<1, Merge>(pPlanes, pImage, nCols);
                break;
            case 2:
                MoveRow<2, Merge>(pPlanes, pImage, nCols);
                break;
            case 3:
                MoveRow<3, Merge>(pPlanes, pImage, nCols);
                break;
            default:
                MoveRow<4, Merge>(pPlanes, pImage, nCols);
                break;
            }
        }
    });
}

} // namespace

bool MergePlanes(const std::vector<cv::Mat>& planes, cv::Mat& image) {
    const int nChannels = static_cast<int>(planes.size());
    // Zero planes, or more than four, are refused before planes[0] is read.
    if (nChannels < 1 || nChannels > kMaxChannels) return false;
    for (const cv::Mat& plane : planes)
        if (plane.dims > 2 || plane.type() != CV_8UC1 || plane.size() != planes[0].size())
            return false;
    // Writing into a new image, not the caller's, keeps image unchanged on a false return or a
    // thrown allocation error.
    cv::Mat merged(planes[0].rows, planes[0].cols, CV_8UC(nChannels));
    MoveRows<true>(planes, merged);
    image = std::move(merged);
    return true;
}

bool SplitPlanes(const cv::Mat& image, std::vector<cv::Mat>& planes) {
    const int nChannels = image.channels();
    // Only the depth is checked, so any channel count from 1 to kMaxChannels passes; each new
    // plane takes the image's rows and columns.
    if (image.dims > 2 || image.depth() != CV_8U || nChannels > kMaxChannels) return false;
    std::vector<cv::Mat> split;
    split.reserve(nChannels);
    for (int c = 0; c < nChannels; ++c)
        split.emplace_back(image.rows, image.cols, CV_8UC1);
    MoveRows<false>(split, image);
    planes = std::move(split);
    return true;
}
