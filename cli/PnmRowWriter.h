#pragma once
// .pgm and .ppm (binary, 255 levels) written a row at a time: the header, then the rows as they
// come.
#include "cli/RowImageWriter.h"

#include <vector>

class PnmRowWriter : public RowImageWriter {
public:
    // bColour: a .ppm, which takes grey rows (nChannels 1) as three equal channels.
    PnmRowWriter(CFile& file, bool bColour, std::uint32_t nWidth, std::uint32_t nHeight,
                 int nChannels);

    void WriteRow(const std::uint8_t* pRow) override;
    void Finish() override;

private:
    CFile& m_file;
    std::uint32_t m_nWidth;
    int m_nChannels;
    bool m_bExpandGrey;
    bool m_bHeaderWritten = false;
    std::uint32_t m_nHeight;
    std::vector<std::uint8_t> m_row; // a grey row as three channels
};
