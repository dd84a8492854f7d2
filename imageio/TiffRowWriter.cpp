/*
 * Streams an image into a CFile through libtiff's client callbacks. The first WriteRow sets the
 * tags and opens libtiff, each row is copied and written as the next scanline, and Finish writes
 * the directory and releases libtiff. A failure inside a callback is kept in m_writeError, and
 * Throw rethrows it once libtiff reports an error, so the caller sees the file's own exception.
 */
#include "imageio/TiffRowWriter.h"

#include <algorithm>
#include <cerrno>

namespace {

// Above this many raw bytes the compressed file could pass the 4 GiB of a classic TIFF (LZW can
// grow noise), so the file is written as BigTIFF.
constexpr std::uint64_t kBigTiffRawBytes = std::uint64_t{2} << 30;

// libtiff's own messages would reach the terminal; the tool says what failed in its own words.
struct QuietLibtiff {
    QuietLibtiff() {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    }
};

} // namespace

TiffRowWriter::TiffRowWriter(CFile& file, std::uint32_t nWidth, std::uint32_t nHeight,
                             const Layout& layout)
    : m_file(file), m_nWidth(nWidth), m_nHeight(nHeight), m_layout(layout),
      m_row((std::uint64_t{nWidth} * layout.nChannels * layout.nBitsPerSample + 7) / 8) {}

TiffRowWriter::~TiffRowWriter() {
    // TIFFCleanup frees libtiff's state without closing the file, and CloseProc leaves the file
    // alone anyway.
    if (m_pTiff) TIFFCleanup(m_pTiff); // an unfinished image: its file is dropped by the caller
}

tsize_t TiffRowWriter::ReadProc(thandle_t, tdata_t, tsize_t) {
    return 0; // a file being written is not read back
}

tsize_t TiffRowWriter::WriteProc(thandle_t hThis, tdata_t pData, tsize_t nBytes) {
    auto* pThis = static_cast<TiffRowWriter*>(hThis);
    try {
        const auto* pBytes = static_cast<const std::uint8_t*>(pData);
        // A longer buffer is written in pieces of 1 GiB, so each count fits in 32 bits.
        constexpr tsize_t kPiece = tsize_t{1} << 30; // CFile counts a write in 32 bits
        for (tsize_t nDone = 0; nDone < nBytes; nDone += kPiece)
            pThis->m_file.Write(pBytes + nDone,
                                static_cast<UINT>(std::min(kPiece, nBytes - nDone)));
        return nBytes;
    } catch (const CFileException& e) {
        pThis->m_writeError = e;
        // -1 makes libtiff fail the call, and the exception stays for Throw.
        return -1;
    }
}

toff_t TiffRowWriter::SeekProc(thandle_t hThis, toff_t nOffset, int nWhence) {
    auto* pThis = static_cast<TiffRowWriter*>(hThis);
    try {
        const UINT nFrom = nWhence == SEEK_SET   ? CFile::begin
                           : nWhence == SEEK_CUR ? CFile::current
                                                 : CFile::end;
        return pThis->m_file.Seek(static_cast<std::int64_t>(nOffset), nFrom);
    } catch (const CFileException& e) {
        pThis->m_writeError = e;
        return static_cast<toff_t>(-1);
    }
}

int TiffRowWriter::CloseProc(thandle_t) {
    return 0; // the caller closes the file
}

toff_t TiffRowWriter::SizeProc(thandle_t hThis) {
    return static_cast<TiffRowWriter*>(hThis)->m_file.GetLength();
}

void TiffRowWriter::Throw() {
    if (m_writeError) throw *m_writeError;
    throw CFileException(ENOMEM, CString()); // libtiff fails on its own only for want of memory
}

bool TiffRowWriter::Start() {
    // A function-local static, so the handlers are cleared once, when the first image is written.
    static const QuietLibtiff quiet;
    const std::uint64_t nRawBytes = std::uint64_t{m_nHeight} * m_row.size();
    // Mode "w8" makes libtiff write BigTIFF. Above 2 GiB of raw bytes, LZW output could pass a
    // classic file's 32-bit offsets.
    m_pTiff = TIFFClientOpen("image", nRawBytes > kBigTiffRawBytes ? "w8" : "w", this, ReadProc,
                             WriteProc, SeekProc, CloseProc, SizeProc, nullptr, nullptr);
    if (!m_pTiff) return false;
    const Layout& l = m_layout;
    TIFF* t = m_pTiff;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, m_nWidth);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, m_nHeight);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, l.nChannels);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, l.nBitsPerSample);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    if (!l.iccProfile.empty())
        TIFFSetField(t, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(l.iccProfile.size()),
                     l.iccProfile.data());
    if (l.bSeparated) {
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
        if (l.bCmykInks) {
            TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK);
        } else {
            TIFFSetField(t, TIFFTAG_INKSET, INKSET_MULTIINK);
            TIFFSetField(t, TIFFTAG_NUMBEROFINKS, l.nChannels);
            std::string sNames;
            // Each name ends in a NUL, the last one included, and the count passed covers those
            // NULs: "Orange" and "Green" give 13 bytes.
            for (const std::string& sName : l.inkNames)
                sNames += sName + '\0';
            TIFFSetField(t, TIFFTAG_INKNAMES, static_cast<int>(sNames.size()), sNames.c_str());
        }
    } else {
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC,
                     l.nChannels == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    }
    if (l.nDpiX > 0 && l.nDpiY > 0) {
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(l.nDpiX));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(l.nDpiY));
    }
    if (l.bCompress) {
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // The horizontal predictor is set only for 8-bit samples; rows of 1, 2 or 4 bits are
        // LZW-compressed as they are.
        if (l.nBitsPerSample == 8) TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    } else {
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    }
    // With 0 asked, libtiff chooses the rows per strip itself.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    return true;
}

void TiffRowWriter::WriteRow(const std::uint8_t* pRow) {
    if (!m_pTiff && !Start()) Throw();
    std::copy(pRow, pRow + m_row.size(), m_row.begin());
    // The scanline number is m_nRow, so rows are numbered in the order WriteRow is called.
    if (TIFFWriteScanline(m_pTiff, m_row.data(), m_nRow, 0) != 1) Throw();
    ++m_nRow;
}

void TiffRowWriter::Finish() {
    if (!m_pTiff) Throw();
    // The result is taken before cleanup, since the handle is gone afterward. A write error
    // recorded by a callback counts as a failure too.
    const bool bOk = TIFFWriteDirectory(m_pTiff) == 1 && !m_writeError;
    TIFFFlush(m_pTiff);
    TIFFCleanup(m_pTiff);
    // Cleared so that the destructor does not clean up the handle a second time.
    m_pTiff = nullptr;
    if (!bOk || m_writeError) Throw();
}
