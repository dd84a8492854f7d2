#pragma once
// .pgm and .ppm (binary, 255 levels) written a row at a time: the header, then the rows as they
// come.
#include "imageio/RowImageWriter.h"

#include <vector>

class PnmRowWriter : public RowImageWriter {
public:
    // bColour: a .ppm, which takes grey rows (nChannels 1) as three equal channels.
    PnmRowWriter(CFile& file, bool bColour, std::uint32_t nWidth, std::uint32_t nHeight,
                 int nChannels);

    void WriteRow(const std::uint8_t* pRow) override;
    // Rows that follow each other in memory go to the file in one write: a band of a layer is
    // written with one call rather than one a row.
    void WriteRows(const std::uint8_t* pFirst, std::size_t nRows, std::size_t nStride) override;
    void Finish() override;

private:
    void WriteHeaderOnce();
    // Writes nBytes from p, in pieces CFile counts in 32 bits.
    void WriteBytes(const std::uint8_t* p, std::size_t nBytes);

    CFile& m_file;
    std::uint32_t m_nWidth;
    int m_nChannels;
    bool m_bExpandGrey;
    bool m_bHeaderWritten = false;
    std::uint32_t m_nHeight;
    std::vector<std::uint8_t> m_row; // a grey row as three channels
};
