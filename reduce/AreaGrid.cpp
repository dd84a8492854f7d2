#include "reduce/AreaGrid.h"

#include <algorithm>
#include <limits>
#include <thread>

namespace {

// How much of [nBegin1, nEnd1) lies in [nBegin2, nEnd2).
std::uint64_t Overlap(std::uint64_t nBegin1, std::uint64_t nEnd1, std::uint64_t nBegin2,
                      std::uint64_t nEnd2) {
    const std::uint64_t nBegin = std::max(nBegin1, nBegin2);
    const std::uint64_t nEnd = std::min(nEnd1, nEnd2);
    return nEnd > nBegin ? nEnd - nBegin : 0;
}

} // namespace

std::vector<AreaGrid::ColumnRun> AreaGrid::ColumnRuns() const {
    const std::size_t nCores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t nRuns = std::clamp<std::size_t>(4 * nCores, 1, m_nOutWidth);
    std::vector<ColumnRun> runs(nRuns);
    for (std::size_t n = 0; n < nRuns; ++n) {
        runs[n].nPixelBegin = static_cast<std::uint32_t>(std::uint64_t{m_nOutWidth} * n / nRuns);
        runs[n].nPixelEnd =
            static_cast<std::uint32_t>(std::uint64_t{m_nOutWidth} * (n + 1) / nRuns);
        runs[n].nDotBegin = m_columns[runs[n].nPixelBegin].nFirst;
        runs[n].nDotEnd = m_columns[runs[n].nPixelEnd - 1].nLast + 1;
    }
    return runs;
}

AreaGrid::AreaGrid(std::uint32_t nInWidth, std::uint32_t nInHeight, std::uint32_t nOutWidth,
                   std::uint32_t nOutHeight)
    : m_nInWidth(nInWidth), m_nInHeight(nInHeight), m_nOutWidth(nOutWidth),
      m_nOutHeight(nOutHeight), m_nArea(std::uint64_t{nInWidth} * nInHeight),
      m_dInverseArea(1.0 / double(m_nArea)),
      // A pixel's sum is at most 255 x its area in units.
      m_bSums64(m_nArea <= std::numeric_limits<std::uint64_t>::max() / 256) {
    // Dot x spans [x * nOutWidth, (x + 1) * nOutWidth) and pixel p spans [p * nInWidth,
    // (p + 1) * nInWidth) in units of 1 / (nInWidth * nOutWidth) of the width, so edges compare
    // exactly. A pixel spans at least one dot.
    m_columns.resize(nOutWidth);
    for (std::uint32_t p = 0; p < nOutWidth; ++p) {
        const std::uint64_t nLeft = std::uint64_t{p} * nInWidth, nRight = nLeft + nInWidth;
        PixelSpan& span = m_columns[p];
        span.nFirst = static_cast<std::uint32_t>(nLeft / nOutWidth);
        span.nLast = static_cast<std::uint32_t>((nRight + nOutWidth - 1) / nOutWidth - 1);
        const std::uint64_t nFirstLeft = std::uint64_t{span.nFirst} * nOutWidth;
        span.nFirstWeight = Overlap(nFirstLeft, nFirstLeft + nOutWidth, nLeft, nRight);
        const std::uint64_t nLastLeft = std::uint64_t{span.nLast} * nOutWidth;
        span.nLastWeight =
            span.nLast > span.nFirst ? Overlap(nLastLeft, nLastLeft + nOutWidth, nLeft, nRight) : 0;
    }
}

std::size_t AreaGrid::StepsFrom(std::uint64_t nInRow, std::uint32_t nOutRow,
                                std::vector<RowStep>& steps) const {
    // Where each row falls, in units of 1 / (nInHeight * nOutHeight) of the height, as across.
    std::size_t nEmits = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::uint64_t nTop = (nInRow + i) * m_nOutHeight;
        const std::uint64_t nBottom = nTop + m_nOutHeight;
        const std::uint64_t nBorder = (std::uint64_t{nOutRow} + nEmits + 1) * m_nInHeight;
        const bool bEmits = nBottom >= nBorder && nOutRow + nEmits < m_nOutHeight;
        steps[i] = {static_cast<std::uint32_t>(std::min(nBottom, nBorder) - nTop), bEmits};
        nEmits += bEmits ? 1 : 0;
    }
    return nEmits;
}

std::uint8_t AreaGrid::Mean(unsigned __int128 nSum) const {
    // The mean rounded half up: the nearest whole q with (2q - 1) area <= 2 sum < (2q + 1) area,
    // found from a floating estimate and corrected exactly.
    const unsigned __int128 nArea = m_nArea;
    const double dSum = nSum >> 64 ? static_cast<double>(nSum)
                                   : static_cast<double>(static_cast<std::uint64_t>(nSum));
    auto q = static_cast<std::uint64_t>(std::min(dSum * m_dInverseArea + 0.5, 255.0));
    while (q > 0 && 2 * nSum < (2 * static_cast<unsigned __int128>(q) - 1) * nArea)
        --q;
    while (q < 255 && 2 * nSum >= (2 * static_cast<unsigned __int128>(q) + 1) * nArea)
        ++q;
    return static_cast<std::uint8_t>(q);
}
