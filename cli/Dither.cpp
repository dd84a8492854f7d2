#include "cli/Dither.h"

#include "prn/DotCodes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

int ReadBackStep(unsigned nColorBit) {
    return DotCodes::ReadBackValue(nColorBit, 1);
}

int ReadBackMax(unsigned nColorBit) {
    return DotCodes::ReadBackValue(nColorBit, DotCodes::MaxCode(nColorBit));
}

void DitherLayer(cv::Mat& layer, unsigned nColorBit) {
    CV_Assert(layer.type() == CV_8UC1);
    if (nColorBit >= 8 || layer.empty()) return;
    // Values and errors are kept in sixteenths of a dot value, so the shares are whole numbers.
    // Dot values above the largest read-back value are taken as that value first; then every
    // wanted value stays within reach of the read-back values and the error stays bounded.
    const int nStep16 = ReadBackStep(nColorBit) * 16;
    const int nMaxValue = ReadBackMax(nColorBit);
    const int nMax16 = nMaxValue * 16;
    const int nCols = layer.cols;
    // Error rows with one guard entry at each end, so the neighbours of the edge dots need no test.
    std::vector<int> errThis(static_cast<size_t>(nCols) + 2, 0);
    std::vector<int> errNext(static_cast<size_t>(nCols) + 2, 0);
    for (int y = 0; y < layer.rows; ++y) {
        std::uint8_t* pRow = layer.ptr<std::uint8_t>(y);
        int* pThis = errThis.data() + 1;
        int* pNext = errNext.data() + 1;
        const bool bForward = (y & 1) == 0;
        const int nDir = bForward ? 1 : -1;
        int x = bForward ? 0 : nCols - 1;
        for (int i = 0; i < nCols; ++i, x += nDir) {
            const int nWanted = std::min<int>(pRow[x], nMaxValue) * 16 + pThis[x];
            const int nNearest = (std::clamp(nWanted, 0, nMax16) + nStep16 / 2) / nStep16 * nStep16;
            const int nGot = std::min(nNearest, nMax16); // ties go to the larger value
            pRow[x] = static_cast<std::uint8_t>(nGot / 16);
            // The shares of neighbours beyond the edges fall on the guard entries and are
            // dropped: handing them on instead piles the edge's error into stray dots.
            const int nErr = nWanted - nGot;
            const int nAhead = nErr * 7 / 16;
            const int nBehindBelow = nErr * 3 / 16;
            const int nAheadBelow = nErr / 16;
            pThis[x + nDir] += nAhead;
            pNext[x - nDir] += nBehindBelow;
            pNext[x + nDir] += nAheadBelow;
            pNext[x] += nErr - nAhead - nBehindBelow - nAheadBelow;
        }
        std::swap(errThis, errNext);
        std::fill(errNext.begin(), errNext.end(), 0); // also drops what the guards collected
    }
}
