/*
 * Reads the chosen page of a separated TIFF as a sequence of row pieces, once Open has checked it.
 * Open picks an access path by compression. Uncompressed data is read straight from the file with
 * pread, in chunks of whole rows or, when a row is too long for one piece, in parts of a row.
 * PackBits strips are decoded whole, and other codecs are decoded scanline by scanline through
 * libtiff. Next allocates the buffer on its first call and then dispatches; once a problem is
 * recorded, every later Next returns false. A decode during which libtiff warns is refused, and a
 * failed read is told apart from a file that shrank after it was opened.
 */
#include "imageio/TiffReader.h"

#include "imageio/RefusalTexts.h"
#include "imageio/TiffPages.h"
#include "platform/Counted.h"
#include "platform/base/CheckedSize.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();

} // namespace

std::optional<std::string> TiffReader::Open(const std::string& sPath, std::uint32_t nPage,
                                            std::uint64_t nMaxAllocation) {
    // The TiffFile member keeps the handle open as long as the reader lives. The length taken
    // right after opening bounds the strips and later shows whether the file shrank.
    m_file = std::make_unique<TiffFile>(sPath, nMaxAllocation);
    TIFF* t = m_file->Get();
    if (!t) return "not a TIFF that can be read";
    m_nFileLength = CurrentFileLength();
    // The page must be current before its tags are checked, and the strip check needs the
    // TiffImage that SeparatedImageProblem fills.
    if (auto sProblem = ChoosePage(t, nPage)) return sProblem;
    if (auto sProblem = SeparatedImageProblem(t, m_image)) return sProblem;
    if (auto sProblem = StripDataProblem(t, m_image, m_nFileLength)) return sProblem;
    m_nRowBytes = TIFFScanlineSize64(t);
    std::uint16_t nFillOrder = FILLORDER_MSB2LSB;
    TIFFGetFieldDefaulted(t, TIFFTAG_FILLORDER, &nFillOrder);
    switch (m_image.nCompression) {
    case COMPRESSION_NONE:
        m_access = Access::kRaw;
        // libtiff reverses the bits of data stored lowest bit first; the raw reads do the same.
        m_bReverseBits = nFillOrder == FILLORDER_LSB2MSB;
        break;
    case COMPRESSION_PACKBITS:
        m_access = Access::kStrips;
        break;
    default:
        m_access = Access::kScanlines;
        break;
    }
    if (m_access == Access::kRaw) {
        // If a piece is 65536 bytes and a row 1000, 65 rows are read at once. That count is capped
        // at the rows per strip, because a chunk never crosses into another strip.
        if (m_nRowBytes <= m_nPieceBytes)
            m_nChunkRows =
                std::min<std::uint64_t>(m_nPieceBytes / m_nRowBytes, m_image.nRowsPerStrip);
        else
            m_nDotsPerPiece = std::max<std::uint64_t>(
                m_nPieceBytes * 8 / (std::uint64_t{m_image.nInks} * m_image.nBits) / 8 * 8, 8);
        return std::nullopt;
    }
    // libtiff reads a compressed strip's stored bytes whole before decoding any of it.
    for (std::uint32_t s = 0; s < TIFFNumberOfStrips(t); ++s) {
        // As in StripDataProblem, only bytes inside the file are counted, so a strip claiming more
        // than the file holds does not inflate the estimate.
        const std::uint64_t nOffset = TIFFGetStrileOffset(t, s);
        if (nOffset < m_nFileLength)
            m_nLargestStoredStrip =
                std::max(m_nLargestStoredStrip,
                         std::min(TIFFGetStrileByteCount(t, s), m_nFileLength - nOffset));
    }
    return std::nullopt;
}

// The buffer Next allocates, by access path: a chunk of rows, a piece of a row rounded up to whole
// bytes, a decoded strip, or one scanline.
std::uint64_t TiffReader::OwnBufferBytes() const {
    switch (m_access) {
    case Access::kRaw:
        return m_nChunkRows > 0 ? CheckedMul(m_nChunkRows, m_nRowBytes).value_or(kSaturated)
                                : (m_nDotsPerPiece * m_image.nInks * m_image.nBits + 7) / 8;
    case Access::kStrips:
        return CheckedMul(m_image.nRowsPerStrip, m_nRowBytes).value_or(kSaturated);
    default:
        return m_nRowBytes;
    }
}

std::uint64_t TiffReader::BufferBytes() const {
    // libtiff holds a compressed strip's stored bytes while decoding it, so the reported need adds
    // the largest of them to the reader's own buffer.
    return CheckedAdd(OwnBufferBytes(), m_nLargestStoredStrip).value_or(kSaturated);
}

bool TiffReader::Next(TiffRowPiece& piece) {
    // A null file means Open was never called; once the height is reached, every call returns
    // false.
    if (!m_sProblem.empty() || !m_file || m_nRow >= m_image.nHeight) return false;
    if (m_buffer.empty()) {
        try {
            // The buffer is sized on the first call and reused for every piece; a failed
            // allocation is recorded as a problem instead of escaping as an exception.
            m_buffer.resize(static_cast<std::size_t>(OwnBufferBytes()));
        } catch (const std::bad_alloc&) {
            return Fail(RefusalText::kReaderOutOfMemory);
        } catch (const std::length_error&) {
            return Fail(RefusalText::kReaderOutOfMemory);
        }
    }
    switch (m_access) {
    case Access::kRaw:
        return NextRaw(piece);
    case Access::kStrips:
        return NextFromStrip(piece);
    default:
        return NextScanline(piece);
    }
}

bool TiffReader::Fail(const std::string& sProblem) {
    m_sProblem = sProblem;
    return false;
}

bool TiffReader::FailReading(std::uint32_t nRow) {
    const std::uint64_t nNow = CurrentFileLength();
    // A file shorter now than at opening is reported as having shrunk, rather than as damaged
    // data.
    if (nNow < m_nFileLength)
        return Fail("the file shrank while it was read (" + Counted(nNow, "byte") + ", " +
                    std::to_string(m_nFileLength) + " when it was opened)");
    return Fail("the image data cannot be read (row " + std::to_string(nRow) + " of " +
                std::to_string(m_image.nHeight) + "): it is damaged or cut short");
}

std::uint64_t TiffReader::CurrentFileLength() const {
    struct stat st {};
    // A failed fstat reads as length 0, which FailReading takes as a shrunken file whenever the
    // file had any bytes.
    if (::fstat(TIFFFileno(m_file->Get()), &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

bool TiffReader::ReadAt(std::uint64_t nOffset, std::uint8_t* pBytes, std::uint64_t nBytes,
                        std::uint32_t nRow) {
    const int fd = TIFFFileno(m_file->Get());
    while (nBytes > 0) {
        // Each pread asks for at most 1 GiB. A short read carries on from where it stopped, and an
        // interrupted read is retried.
        const std::size_t nAsk =
            static_cast<std::size_t>(std::min<std::uint64_t>(nBytes, 1u << 30));
        const ssize_t nGot = ::pread(fd, pBytes, nAsk, static_cast<off_t>(nOffset));
        if (nGot < 0 && errno == EINTR) continue;
        if (nGot < 0) return Fail(std::string("cannot read: ") + std::strerror(errno));
        if (nGot == 0) return FailReading(nRow); // the file ended early
        pBytes += nGot;
        nOffset += static_cast<std::uint64_t>(nGot);
        nBytes -= static_cast<std::uint64_t>(nGot);
    }
    return true;
}

bool TiffReader::NextRaw(TiffRowPiece& piece) {
    const std::uint32_t nRowsPerStrip = m_image.nRowsPerStrip;
    const std::uint32_t nStrip = m_nRow / nRowsPerStrip;
    const std::uint32_t nFirst = nStrip * nRowsPerStrip;
    // Within the file: the strip's stored bytes were checked to hold all its rows.
    const std::uint64_t nRowAt =
        TIFFGetStrileOffset(m_file->Get(), nStrip) + (m_nRow - nFirst) * m_nRowBytes;
    if (m_nChunkRows > 0) {
        // The chunk is refilled only when it is empty or the row has passed its end; otherwise the
        // row comes from the buffer.
        if (m_nBufferRows == 0 || m_nRow >= m_nBufferRow + m_nBufferRows) {
            const std::uint32_t nStripRows = std::min(nRowsPerStrip, m_image.nHeight - nFirst);
            const auto nRows = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(m_nChunkRows, nFirst + nStripRows - m_nRow));
            if (!ReadAt(nRowAt, m_buffer.data(), nRows * m_nRowBytes, m_nRow)) return false;
            if (m_bReverseBits)
                TIFFReverseBits(m_buffer.data(), static_cast<tmsize_t>(nRows * m_nRowBytes));
            m_nBufferRow = m_nRow;
            m_nBufferRows = nRows;
        }
        piece = {m_nRow, 0, m_image.nWidth,
                 m_buffer.data() + (m_nRow - m_nBufferRow) * m_nRowBytes};
        ++m_nRow;
        return true;
    }
    // A row longer than a piece: a piece of whole bytes of it, from a multiple of 8 dots.
    const std::uint64_t nDotBits = std::uint64_t{m_image.nInks} * m_image.nBits;
    const auto nDots = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(m_nDotsPerPiece, m_image.nWidth - m_nDot));
    const std::uint64_t nBytes = (nDots * nDotBits + 7) / 8;
    // m_nDot is always a multiple of 8, so its byte offset is exact: 13104 dots of 40 bits start
    // 65520 bytes into the row.
    if (!ReadAt(nRowAt + m_nDot * nDotBits / 8, m_buffer.data(), nBytes, m_nRow)) return false;
    if (m_bReverseBits) TIFFReverseBits(m_buffer.data(), static_cast<tmsize_t>(nBytes));
    piece = {m_nRow, m_nDot, nDots, m_buffer.data()};
    m_nDot += nDots;
    // The row advances only after its last piece is read.
    if (m_nDot == m_image.nWidth) {
        m_nDot = 0;
        ++m_nRow;
    }
    return true;
}

bool TiffReader::NextFromStrip(TiffRowPiece& piece) {
    // A whole strip is decoded once; its later rows come from the buffer without decoding again.
    if (m_nBufferRows == 0 || m_nRow >= m_nBufferRow + m_nBufferRows) {
        const std::uint32_t nRowsPerStrip = m_image.nRowsPerStrip;
        const std::uint32_t nStrip = m_nRow / nRowsPerStrip;
        const std::uint32_t nFirst = nStrip * nRowsPerStrip;
        const std::uint32_t nRows = std::min(nRowsPerStrip, m_image.nHeight - nFirst);
        const auto nBytes = static_cast<tmsize_t>(nRows * m_nRowBytes);
        const unsigned nWarnings = m_file->Warnings();
        // Any count other than the strip's full size fails, whether libtiff reported an error or
        // decoded too few bytes.
        if (TIFFReadEncodedStrip(m_file->Get(), nStrip, m_buffer.data(), nBytes) != nBytes)
            return FailReading(m_nRow);
        // A warning during this decode means the runs did not match the rows exactly, so the strip
        // is refused rather than used.
        if (m_file->Warnings() != nWarnings)
            return Fail("strip " + std::to_string(nStrip + 1) + " of " +
                        std::to_string(TIFFNumberOfStrips(m_file->Get())) +
                        " is damaged: its runs do not decode to its rows exactly");
        m_nBufferRow = nFirst;
        m_nBufferRows = nRows;
    }
    piece = {m_nRow, 0, m_image.nWidth, m_buffer.data() + (m_nRow - m_nBufferRow) * m_nRowBytes};
    ++m_nRow;
    return true;
}

bool TiffReader::NextScanline(TiffRowPiece& piece) {
    const unsigned nWarnings = m_file->Warnings();
    // Rows are asked for one after another in increasing order, which libtiff's scanline reads of
    // compressed strips need.
    if (TIFFReadScanline(m_file->Get(), m_buffer.data(), m_nRow, 0) != 1)
        return FailReading(m_nRow);
    if (m_file->Warnings() != nWarnings)
        return Fail("the image data is damaged at row " + std::to_string(m_nRow) + " of " +
                    std::to_string(m_image.nHeight) + ": its decoder had to drop or guess data");
    // The piece points at the start of the buffer, which the next call overwrites, so a piece is
    // valid only until Next is called again.
    piece = {m_nRow, 0, m_image.nWidth, m_buffer.data()};
    ++m_nRow;
    return true;
}
