#include "imageio/PngRowWriter.h"

#include <cerrno>
#include <csetjmp>
#include <zlib.h>

PngRowWriter::PngRowWriter(CFile& file, std::uint32_t nWidth, std::uint32_t nHeight, int nChannels,
                           bool bSrgb)
    : m_file(file), m_nWidth(nWidth), m_nHeight(nHeight), m_nChannels(nChannels), m_bSrgb(bSrgb) {
    m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, OnError, OnWarning);
    if (m_png) m_info = png_create_info_struct(m_png);
}

PngRowWriter::~PngRowWriter() {
    png_destroy_write_struct(&m_png, &m_info);
}

void PngRowWriter::WriteBytes(png_structp png, png_bytep pBytes, png_size_t nBytes) {
    auto* pThis = static_cast<PngRowWriter*>(png_get_io_ptr(png));
    try {
        // libpng hands over at most a deflate buffer at a time.
        pThis->m_file.Write(pBytes, static_cast<UINT>(nBytes));
        return;
    } catch (const CFileException& e) {
        // An exception may not cross libpng's C frames: keep it and leave by libpng's own way.
        pThis->m_writeError = e;
    }
    // Outside the handler: jumping out of it would never end the caught exception, which leaks.
    png_error(png, "the file cannot be written");
}

void PngRowWriter::FlushBytes(png_structp) {}

void PngRowWriter::OnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void PngRowWriter::OnWarning(png_structp, png_const_charp) {}

bool PngRowWriter::Start() {
    if (setjmp(png_jmpbuf(m_png))) return false;
    png_set_write_fn(m_png, this, WriteBytes, FlushBytes);
    png_set_filter(m_png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(m_png, Z_BEST_SPEED);
    png_set_compression_strategy(m_png, Z_RLE);
    png_set_IHDR(m_png, m_info, m_nWidth, m_nHeight, 8,
                 m_nChannels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // With the gAMA and cHRM chunks sRGB implies, for readers that know no sRGB chunk.
    if (m_bSrgb) png_set_sRGB_gAMA_and_cHRM(m_png, m_info, PNG_sRGB_INTENT_RELATIVE);
    png_write_info(m_png, m_info);
    return true;
}

bool PngRowWriter::Row(const std::uint8_t* pRow) {
    if (setjmp(png_jmpbuf(m_png))) return false;
    png_write_row(m_png, pRow);
    return true;
}

bool PngRowWriter::End() {
    if (setjmp(png_jmpbuf(m_png))) return false;
    png_write_end(m_png, m_info);
    return true;
}

void PngRowWriter::Throw() {
    if (m_writeError) throw *m_writeError;
    // libpng fails on its own only when it cannot have memory.
    throw CFileException(ENOMEM, CString());
}

void PngRowWriter::WriteRow(const std::uint8_t* pRow) {
    if (!m_png || !m_info) Throw();
    if (!m_bStarted) {
        if (!Start()) Throw();
        m_bStarted = true;
    }
    if (!Row(pRow)) Throw();
}

void PngRowWriter::Finish() {
    if (!m_bStarted || !End()) Throw();
}
