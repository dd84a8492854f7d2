/*
 * Separates blue, green and red planes into cyan, magenta, yellow and black layers by table
 * lookup. SeparateRow handles one row, and the rows are spread over threads. The shared
 * LightToInkTable gives black from the brightest primary and each coloured ink from its own
 * primary and that brightest one, so a pixel costs one max and four loads.
 */
#include "color/RgbToCmyk.h"

#include "color/LightToInkTable.h"
#include "color/PlaneCheck.h"
#include "platform/base/ParallelRows.h"

#include <algorithm>
#include <cstdint>

namespace {

// One row: black from the brightest primary, each coloured ink from its primary and that one.
void SeparateRow(const LightToInkTable& table, const std::uint8_t* pBlue,
                 const std::uint8_t* pGreen, const std::uint8_t* pRed, std::uint8_t* pCyan,
                 std::uint8_t* pMagenta, std::uint8_t* pYellow, std::uint8_t* pBlack, int nCols) {
    for (int x = 0; x < nCols; ++x) {
        const unsigned nRed = pRed[x];
        const unsigned nGreen = pGreen[x];
        const unsigned nBlue = pBlue[x];
        // For red 200, green 100 and blue 50, nMax is 200: black and all three inks come from row
        // 200 of the table.
        const unsigned nMax = std::max(nRed, std::max(nGreen, nBlue));
        const std::uint8_t* pInk = table.UnderBrightest(nMax);
        pCyan[x] = pInk[nRed];
        pMagenta[x] = pInk[nGreen];
        pYellow[x] = pInk[nBlue];
        pBlack[x] = table.Black(nMax);
    }
}

} // namespace

bool ConvertRgbToCmyk(const std::vector<cv::Mat>& planes, std::vector<cv::Mat>& layers) {
    if (!HasUsablePlanes(planes, 3)) return false;
    const int nRows = planes[0].rows;
    const int nCols = planes[0].cols;
    // Each layer is its own allocation, made before the caller's list is touched.
    std::vector<cv::Mat> cmykMat;
    cmykMat.reserve(4);
    // All four layers are allocated before any work starts, so an allocation failure throws while
    // layers is still unchanged.
    for (int i = 0; i < 4; ++i)
        cmykMat.emplace_back(nRows, nCols, CV_8UC1);

    const LightToInkTable& table = LightToInkTable::Get();
    // Every row is read at plane 0's width, even where another plane is wider, which
    // HasUsablePlanes allows.
    ForRowsInParallel(nRows, nCols, [&](std::size_t nFirstRow, std::size_t nEndRow) {
        for (int y = static_cast<int>(nFirstRow); y < static_cast<int>(nEndRow); ++y)
            SeparateRow(table, planes[0].ptr<std::uint8_t>(y), planes[1].ptr<std::uint8_t>(y),
                        planes[2].ptr<std::uint8_t>(y), cmykMat[0].ptr<std::uint8_t>(y),
                        cmykMat[1].ptr<std::uint8_t>(y), cmykMat[2].ptr<std::uint8_t>(y),
                        cmykMat[3].ptr<std::uint8_t>(y), nCols);
    });
    // The caller's list is replaced only after every row has been separated.
    layers = std::move(cmykMat);
    return true;
}
