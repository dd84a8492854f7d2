#pragma once
// Reads a separated TIFF for `import`: opens it without mapping it, chooses the page, checks the
// image (TiffImageCheck) and hands out the samples of its rows in order. Uncompressed strips are
// read with plain reads in pieces of a few MB, whatever the width; PackBits strips are decoded a
// strip at a time (a run may cross from one row into the next); LZW and Deflate data a row at a
// time. The reading's buffers are allocated by the first Next, so that the caller can check its
// memory first (BufferBytes). A file that shrinks while it is read gives a message, not a signal.
#include "imageio/TiffFile.h"
#include "imageio/TiffImageCheck.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The samples of consecutive dots of one row: nInks samples a dot, packed as stored (the first in
// the high bits of the first byte).
struct TiffRowPiece {
    std::uint32_t nRow = 0;
    std::uint32_t nFirstDot = 0; // a multiple of 8
    std::uint32_t nDots = 0;
    const std::uint8_t* pSamples = nullptr;
};

class TiffReader {
public:
    // Uncompressed data is read nPieceBytes at a time (at least 8 dots).
    static constexpr std::uint64_t kPieceBytes = 4u << 20;
    explicit TiffReader(std::uint64_t nPieceBytes = kPieceBytes) : m_nPieceBytes(nPieceBytes) {}

    // Opens page nPage (from 1; 0 for a file of one page) of sPath and checks it; what is wrong
    // when it cannot be imported. libtiff's own allocations are bounded by nMaxAllocation (0:
    // no bound).
    std::optional<std::string> Open(const std::string& sPath, std::uint32_t nPage,
                                    std::uint64_t nMaxAllocation = 0);
    const TiffImage& Image() const { return m_image; }
    // The memory the reading takes at its peak: its own buffer and the raw strip libtiff reads
    // whole before decoding it.
    std::uint64_t BufferBytes() const;

    // The next piece, rows in order and each row's pieces from its first dot; valid until the
    // next call. False at the end, or when the data cannot be read (Problem() says why).
    bool Next(TiffRowPiece& piece);
    const std::string& Problem() const { return m_sProblem; }

private:
    enum class Access { kRaw, kStrips, kScanlines };

    bool Fail(const std::string& sProblem);
    bool FailReading(std::uint32_t nRow);
    std::uint64_t CurrentFileLength() const;
    // Reads nBytes at nOffset for row nRow; false with the problem set when they cannot be had.
    bool ReadAt(std::uint64_t nOffset, std::uint8_t* pBytes, std::uint64_t nBytes,
                std::uint32_t nRow);
    // The reader's own buffer: rows or a piece of one, a decoded strip, or one row.
    std::uint64_t OwnBufferBytes() const;
    bool NextRaw(TiffRowPiece& piece);
    bool NextFromStrip(TiffRowPiece& piece);
    bool NextScanline(TiffRowPiece& piece);

    std::uint64_t m_nPieceBytes;
    std::unique_ptr<TiffFile> m_file;
    TiffImage m_image;
    std::uint64_t m_nFileLength = 0;
    std::uint64_t m_nRowBytes = 0;
    std::uint64_t m_nLargestStoredStrip = 0;
    Access m_access = Access::kRaw;
    bool m_bReverseBits = false;
    std::uint64_t m_nChunkRows = 0;     // whole rows read together, or 0 for rows in pieces
    std::uint64_t m_nDotsPerPiece = 0;  // dots of a piece of a row read in pieces
    std::vector<std::uint8_t> m_buffer; // allocated by the first Next
    std::uint32_t m_nRow = 0;           // the next row to hand out
    std::uint32_t m_nDot = 0;           // its next dot, for rows read in pieces
    std::uint32_t m_nBufferRow = 0;     // the first row in the buffer
    std::uint32_t m_nBufferRows = 0;
    std::string m_sProblem;
};
