#pragma once
// .png written a row at a time through libpng, with the settings of the whole-image writer
// (fastest deflate level, the "sub" filter, run-length matching), 8 bits a channel.
#include "imageio/RowImageWriter.h"
#include "platform/CFileException.h"

#include <optional>
#include <png.h>

class PngRowWriter : public RowImageWriter {
public:
    // bSrgb: the colours are sRGB, which the file says in its sRGB chunk.
    PngRowWriter(CFile& file, std::uint32_t nWidth, std::uint32_t nHeight, int nChannels,
                 bool bSrgb = false);
    ~PngRowWriter() override;
    PngRowWriter(const PngRowWriter&) = delete;
    PngRowWriter& operator=(const PngRowWriter&) = delete;

    void WriteRow(const std::uint8_t* pRow) override;
    void Finish() override;

private:
    static void WriteBytes(png_structp png, png_bytep pBytes, png_size_t nBytes);
    static void FlushBytes(png_structp png);
    static void OnError(png_structp png, png_const_charp pszMessage);
    static void OnWarning(png_structp png, png_const_charp pszMessage);
    // Calls into libpng: false when it failed, which leaves by a long jump to here.
    bool Start();
    bool Row(const std::uint8_t* pRow);
    bool End();
    [[noreturn]] void Throw();

    CFile& m_file;
    std::uint32_t m_nWidth;
    std::uint32_t m_nHeight;
    int m_nChannels;
    bool m_bSrgb;
    bool m_bStarted = false;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    std::optional<CFileException> m_writeError; // what the file said when a write failed
};
