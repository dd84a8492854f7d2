/*
 * Each row goes either to the writer given at construction or, when there is none, is copied into
 * the next row of the gathered image. Three-channel rows have red and blue swapped on the way in.
 * A writer takes a band in one call, while the gathered image takes it row by row through Row.
 */
#include "cli/ImageRows.h"

#include <algorithm>
#include <utility>

ImageRows::ImageRows(std::unique_ptr<RowImageWriter> writer, std::uint32_t nWidth, int nChannels)
    : m_writer(std::move(writer)), m_nRowBytes(std::size_t{nWidth} * nChannels),
      m_nChannels(nChannels) {}

ImageRows::ImageRows(std::uint32_t nWidth, std::uint32_t nHeight, int nChannels)
    : m_gathered(static_cast<int>(nHeight), static_cast<int>(nWidth), CV_8UC(nChannels)),
      m_nRowBytes(std::size_t{nWidth} * nChannels), m_nChannels(nChannels) {}

void ImageRows::Row(const std::uint8_t* pRow) {
    if (m_writer) {
        m_writer->WriteRow(pRow);
        return;
    }
    // Rows fill the gathered image from the top, one per call, in arrival order.
    std::uint8_t* pInto = m_gathered.ptr<std::uint8_t>(m_nGatheredRows++);
    std::copy(pRow, pRow + m_nRowBytes, pInto);
    if (m_nChannels == 3) // the codecs take blue, green, red
        for (std::size_t x = 0; x < m_nRowBytes; x += 3)
            std::swap(pInto[x], pInto[x + 2]);
}

void ImageRows::Rows(const std::uint8_t* pFirst, std::size_t nRows, std::size_t nStride) {
    if (m_writer) {
        m_writer->WriteRows(pFirst, nRows, nStride);
        return;
    }
    for (std::size_t i = 0; i < nRows; ++i)
        Row(pFirst + i * nStride);
}

void ImageRows::Finish() {
    // A gathered image has nothing to finish; it is encoded whole from Gathered.
    if (m_writer) m_writer->Finish();
}
