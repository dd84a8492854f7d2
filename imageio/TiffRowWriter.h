#pragma once
// .tif written a row at a time through libtiff, in strips, LZW-compressed with the horizontal
// predictor as the whole-image writer does, and as BigTIFF when the image could pass 4 GiB.
// Also writes separated images (one ink a sample) for render --separated.
#include "imageio/RowImageWriter.h"
#include "platform/CFileException.h"

#include <optional>
#include <string>
#include <tiffio.h>
#include <vector>

class TiffRowWriter : public RowImageWriter {
public:
    // What the file describes beyond its size and samples.
    struct Layout {
        int nChannels = 1;       // samples a dot
        int nBitsPerSample = 8;  // 1, 2, 4 or 8; rows come packed at that depth
        bool bSeparated = false; // inks (PHOTOMETRIC_SEPARATED), else grey or RGB
        bool bCmykInks = false;  // with bSeparated: the four inks are cyan, magenta, yellow, black
        std::vector<std::string> inkNames; // with bSeparated and not bCmykInks
        int nDpiX = 0;                     // resolution tags when both are positive
        int nDpiY = 0;
        bool bCompress = true;
        std::vector<std::uint8_t> iccProfile; // embedded when given (the colours' profile)
    };

    TiffRowWriter(CFile& file, std::uint32_t nWidth, std::uint32_t nHeight, const Layout& layout);
    ~TiffRowWriter() override;
    TiffRowWriter(const TiffRowWriter&) = delete;
    TiffRowWriter& operator=(const TiffRowWriter&) = delete;

    void WriteRow(const std::uint8_t* pRow) override;
    void Finish() override;

private:
    static tsize_t ReadProc(thandle_t, tdata_t, tsize_t);
    static tsize_t WriteProc(thandle_t hThis, tdata_t pData, tsize_t nBytes);
    static toff_t SeekProc(thandle_t hThis, toff_t nOffset, int nWhence);
    static int CloseProc(thandle_t);
    static toff_t SizeProc(thandle_t hThis);
    bool Start();
    [[noreturn]] void Throw();

    CFile& m_file;
    std::uint32_t m_nWidth;
    std::uint32_t m_nHeight;
    Layout m_layout;
    TIFF* m_pTiff = nullptr;
    std::uint32_t m_nRow = 0;
    std::vector<std::uint8_t> m_row; // libtiff may change the row it is given
    std::optional<CFileException> m_writeError;
};
