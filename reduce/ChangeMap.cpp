/*
 * Maps each dot column and row to the picture's by proportion, or-s the kinds of marked dots into
 * the pixels they fall in, and paints them over a faded picture of A.
 */
#include "reduce/ChangeMap.h"

#include <algorithm>

ChangeMap::ChangeMap(std::uint32_t nWidth, std::uint32_t nHeight, PreviewSize size) : m_size(size) {
    m_columnOf.resize(nWidth);
    // Dot x falls in pixel column x times picture width / job width, rounded down: 1000 dots onto
    // 100 pixels puts dots 990 to 999 in column 99.
    for (std::uint32_t x = 0; x < nWidth; ++x)
        m_columnOf[x] =
            static_cast<std::uint32_t>(static_cast<std::uint64_t>(x) * size.nWidth / nWidth);
    m_rowOf.resize(nHeight);
    for (std::uint32_t y = 0; y < nHeight; ++y)
        m_rowOf[y] =
            static_cast<std::uint32_t>(static_cast<std::uint64_t>(y) * size.nHeight / nHeight);
    m_kinds.assign(static_cast<std::size_t>(size.nWidth) * size.nHeight, 0);
}

void ChangeMap::Mark(int y, const std::vector<int>& xs, const std::vector<std::uint8_t>& kinds) {
    // Rows outside the job are ignored; kinds must hold an entry for each x.
    if (y < 0 || static_cast<std::size_t>(y) >= m_rowOf.size()) return;
    std::uint8_t* pRow =
        &m_kinds[static_cast<std::size_t>(m_rowOf[static_cast<std::size_t>(y)]) * m_size.nWidth];
    // An x that is negative or not below the width, taken as unsigned, is skipped.
    for (std::size_t i = 0; i < xs.size(); ++i)
        if (static_cast<std::size_t>(xs[i]) < m_columnOf.size())
            pRow[m_columnOf[static_cast<std::size_t>(xs[i])]] |= kinds[i];
}

cv::Vec3b ChangeMap::ColourOf(std::uint8_t nKinds) {
    switch (nKinds) {
    case kOnlyA:
        return {220, 30, 30};
    case kOnlyB:
        return {30, 100, 230};
    // Zero and every mix of kinds, kBoth included, fall here.
    default:
        return {245, 140, 0};
    }
}

void ChangeMap::Paint(cv::Mat& rgb) const {
    for (int py = 0; py < rgb.rows && static_cast<std::uint32_t>(py) < m_size.nHeight; ++py) {
        cv::Vec3b* pRow = rgb.ptr<cv::Vec3b>(py);
        const std::uint8_t* pKinds = &m_kinds[static_cast<std::size_t>(py) * m_size.nWidth];
        for (int px = 0; px < rgb.cols && static_cast<std::uint32_t>(px) < m_size.nWidth; ++px) {
            if (pKinds[px]) {
                const cv::Vec3b rgb = ColourOf(pKinds[px]);
                pRow[px] = {rgb[2], rgb[1], rgb[0]};
                continue;
            }
            // A's picture as a light grey: its lightness squeezed into the top quarter.
            const cv::Vec3b c = pRow[px];
            // The weights sum to 256, so the lightness stays 0 to 255 and the grey 192 to 255:
            // black becomes 192, white 255.
            const int nLight = (c[2] * 77 + c[1] * 150 + c[0] * 29) >> 8;
            const auto g = static_cast<std::uint8_t>(192 + nLight / 4);
            pRow[px] = {g, g, g};
        }
    }
}
