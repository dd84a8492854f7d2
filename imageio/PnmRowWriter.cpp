/*
 * Writes binary .pgm or .ppm files: the header goes out once, before the first row, whether that
 * row arrives through WriteRow or WriteRows, and the rows' bytes follow as they come. Grey rows
 * bound for a colour file are tripled into one reused buffer. Rows that lie back to back in memory
 * and need no expanding go out in a single write. Finish has nothing left to do because nothing is
 * held back.
 */
#include "imageio/PnmRowWriter.h"

#include <algorithm>
#include <string>

PnmRowWriter::PnmRowWriter(CFile& file, bool bColour, std::uint32_t nWidth, std::uint32_t nHeight,
                           int nChannels)
    : m_file(file), m_nWidth(nWidth), m_nChannels(nChannels),
      m_bExpandGrey(bColour && nChannels == 1), m_nHeight(nHeight) {
    // Only the grey-to-colour case needs the buffer: a width of 4 gives 12 bytes, reused for every
    // row.
    if (m_bExpandGrey) m_row.resize(std::size_t{nWidth} * 3);
}

void PnmRowWriter::WriteHeaderOnce() {
    if (m_bHeaderWritten) return;
    // P6 when grey is expanded or there are three channels; P5 otherwise.
    const bool bColour = m_bExpandGrey || m_nChannels == 3;
    const std::string sHeader = std::string(bColour ? "P6\n" : "P5\n") + std::to_string(m_nWidth) +
                                " " + std::to_string(m_nHeight) + "\n255\n";
    m_file.Write(sHeader.data(), static_cast<UINT>(sHeader.size()));
    m_bHeaderWritten = true;
}

void PnmRowWriter::WriteBytes(const std::uint8_t* p, std::size_t nBytes) {
    // Pieces of 2^30 bytes keep each count within CFile's 32-bit UINT; a 3 x 2^32-byte row goes
    // out in 12 writes.
    constexpr std::size_t kPiece = std::size_t{1} << 30;
    for (std::size_t nDone = 0; nDone < nBytes; nDone += kPiece)
        m_file.Write(p + nDone, static_cast<UINT>(std::min(kPiece, nBytes - nDone)));
}

void PnmRowWriter::WriteRow(const std::uint8_t* pRow) {
    WriteHeaderOnce();
    if (m_bExpandGrey) {
        for (std::size_t x = 0; x < m_nWidth; ++x)
            m_row[3 * x] = m_row[3 * x + 1] = m_row[3 * x + 2] = pRow[x];
        pRow = m_row.data();
    }
    // A row of at most 3 x 2^32 bytes.
    WriteBytes(pRow, std::size_t{m_nWidth} * (m_bExpandGrey ? 3 : m_nChannels));
}

void PnmRowWriter::WriteRows(const std::uint8_t* pFirst, std::size_t nRows, std::size_t nStride) {
    const std::size_t nRowBytes = std::size_t{m_nWidth} * static_cast<std::size_t>(m_nChannels);
    // Expanded grey or padded rows fall back to the base class, which takes them one row at a
    // time.
    if (m_bExpandGrey || nStride != nRowBytes) {
        RowImageWriter::WriteRows(pFirst, nRows, nStride);
        return;
    }
    WriteHeaderOnce();
    WriteBytes(pFirst, nRows * nRowBytes);
}

void PnmRowWriter::Finish() {}
