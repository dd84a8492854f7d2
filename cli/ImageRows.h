#pragma once
// Where the rows of one image `render` makes go: to a row writer of its file, or gathered into a
// whole image for a codec that encodes the image at once (in the codecs' blue, green, red order).
#include "imageio/RowImageWriter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <opencv2/core.hpp>

class ImageRows {
public:
    // Rows of nWidth dots of nChannels (1 grey, 3 RGB) bytes, handed to `writer`.
    ImageRows(std::unique_ptr<RowImageWriter> writer, std::uint32_t nWidth, int nChannels);
    // The same gathered into an image of nHeight rows.
    ImageRows(std::uint32_t nWidth, std::uint32_t nHeight, int nChannels);

    // The next row. Throws CFileException when the file cannot be written.
    void Row(const std::uint8_t* pRow);
    // The next nRows rows, row i at pFirst + i * nStride: a band, handed to a writer whole.
    void Rows(const std::uint8_t* pFirst, std::size_t nRows, std::size_t nStride);
    // Ends a written image once every row is in. Throws CFileException.
    void Finish();

    bool IsGathered() const { return !m_writer; }
    const cv::Mat& Gathered() const { return m_gathered; }

private:
    std::unique_ptr<RowImageWriter> m_writer;
    cv::Mat m_gathered;
    int m_nGatheredRows = 0;
    std::size_t m_nRowBytes = 0;
    int m_nChannels = 1;
};
