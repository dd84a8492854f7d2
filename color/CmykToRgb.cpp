/*
 * Converts four ink layers into blue, green and red planes through the shared InkToLightTable.
 * Each dot's black value selects a table row, and each colour ink indexes that row: cyan gives
 * red, magenta green and yellow blue. Rows are converted in parallel ranges into freshly allocated
 * planes, which replace the caller's only once every row is done.
 */
#include "color/CmykToRgb.h"

#include "color/InkToLightTable.h"
#include "color/PlaneCheck.h"
#include "platform/base/ParallelRows.h"

#include <cstdint>

namespace {

// One row: each primary keeps the light its ink and the black ink leave it.
void ConvertRow(const InkToLightTable& table, const std::uint8_t* pCyan,
                const std::uint8_t* pMagenta, const std::uint8_t* pYellow,
                const std::uint8_t* pBlack, std::uint8_t* pBlue, std::uint8_t* pGreen,
                std::uint8_t* pRed, int nCols) {
    for (int x = 0; x < nCols; ++x) {
        // The black dot picks the row of light values; the three inks then index the same row.
        const std::uint8_t* pLight = table.UnderBlack(pBlack[x]);
        pRed[x] = pLight[pCyan[x]];
        pGreen[x] = pLight[pMagenta[x]];
        pBlue[x] = pLight[pYellow[x]];
    }
}

} // namespace

bool ConvertCmykToRgb(const std::vector<cv::Mat>& layers, std::vector<cv::Mat>& planes) {
    if (!HasUsablePlanes(layers, 4)) return false;
    const int nRows = layers[0].rows;
    const int nCols = layers[0].cols;
    // Each plane is its own allocation, made before the caller's list is touched.
    std::vector<cv::Mat> rgbMat;
    rgbMat.reserve(3);
    for (int i = 0; i < 3; ++i)
        rgbMat.emplace_back(nRows, nCols, CV_8UC1);

    const InkToLightTable& table = InkToLightTable::Get();
    // Each range of rows writes only its own rows of rgbMat and only reads the layers.
    ForRowsInParallel(nRows, nCols, [&](std::size_t nFirstRow, std::size_t nEndRow) {
        for (int y = static_cast<int>(nFirstRow); y < static_cast<int>(nEndRow); ++y)
            ConvertRow(table, layers[0].ptr<std::uint8_t>(y), layers[1].ptr<std::uint8_t>(y),
                       layers[2].ptr<std::uint8_t>(y), layers[3].ptr<std::uint8_t>(y),
                       rgbMat[0].ptr<std::uint8_t>(y), rgbMat[1].ptr<std::uint8_t>(y),
                       rgbMat[2].ptr<std::uint8_t>(y), nCols);
    });
    // The caller's list is replaced only here; an early return leaves it untouched.
    planes = std::move(rgbMat);
    return true;
}
