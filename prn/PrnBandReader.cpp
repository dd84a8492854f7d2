/*
 * Reads a ".prn" raster band by band: it opens and checks the header itself or takes an already
 * opened file, plans which byte runs of each line row hold the chosen layers, and reads the next
 * piece on another thread while the current one is decoded. Start runs once, on the first Next,
 * and sizes bands from the budget. Two read buffers take turns, one receiving the piece in flight
 * and the other holding the piece last handed out. Next hands out either decoded 8-bit rows,
 * written into the caller's layers or into the reader's own band buffers, or packed slot bytes
 * that point into a read buffer.
 */
#include "prn/PrnBandReader.h"

#include "platform/FileKind.h"
#include "platform/base/ParallelRows.h"
#include "prn/DotCodes.h"
#include "prn/PrnHeaderCheck.h"
#include "prn/PrnMessages.h"
#include "prn/SlotDecoder.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace {

// A gap of at most this many bytes between two chosen slots of a line row, or left unread in a
// whole line row, is read with the rest rather than sought past: one read costs less than a seek
// and a second read, and a narrow file is then read in one call a band, not one a line.
constexpr std::uint64_t kMaxBufferedGap = 4096;

// The largest count one CFile::Read takes.
constexpr std::uint64_t kMaxReadCount = 1u << 30;

} // namespace

PrnBandReader::PrnBandReader() = default;

PrnBandReader::PrnBandReader(Budget budget) : m_budget(budget) {
    // A zero budget is raised to 1: nBandBytes is a divisor in Start, and a zero nPieceBytes would
    // make NextPiece hand out the same empty piece forever.
    m_budget.nBandBytes = std::max<std::uint64_t>(m_budget.nBandBytes, 1);
    m_budget.nPieceBytes = std::max<std::uint64_t>(m_budget.nPieceBytes, 1);
}

PrnBandReader::~PrnBandReader() = default;

// Once set, m_bFailed makes every later Next return false at once.
bool PrnBandReader::Fail(const char* pszRefusal) {
    m_bFailed = true;
    m_pszRefusal = pszRefusal;
    return false;
}

// The checks run in order: path, file kind, open, length, header read, header check. header is
// written only on success, and pszRefusal is set on every false return.
bool OpenPrnFile(CFile& cf, const CString& sPath, PrnHeader& header, const char*& pszRefusal) {
    const auto refuse = [&pszRefusal](const char* pszText) {
        pszRefusal = pszText;
        return false;
    };
    if (sPath.IsEmpty()) return refuse(PrnMessage::kEmptyPath);
    // Asked before opening: a FIFO would hold the open, a device has no length to check.
    if (KindOfFile(sPath) == FileKind::kOther) return refuse(PrnMessage::kNotRegularFile);
    if (!cf.Open(sPath, CFile::modeRead | CFile::typeBinary))
        return refuse(PrnMessage::kFileNotFound);

    // The length is checked before reading, so a file shorter than a header is refused with the
    // verdict's own message, and the header is then checked against that same length.
    const std::uint64_t nFileLength = cf.GetLength();
    PrnHeaderVerdict verdict = CheckPrnFileLength(nFileLength);
    if (verdict != PrnHeaderVerdict::kValid) return refuse(PrnHeaderMessage(verdict));
    PrnHeader read{};
    if (cf.Read(&read, sizeof read) != sizeof read) return refuse(PrnMessage::kFileTooShort);
    verdict = CheckPrnHeader(read, nFileLength);
    if (verdict != PrnHeaderVerdict::kValid) return refuse(PrnHeaderMessage(verdict));
    header = read;
    return true;
}

bool PrnBandReader::Open(const CString& sPath) {
    PrnHeader header{};
    const char* pszRefusal = nullptr;
    if (!OpenPrnFile(m_ownFile, sPath, header, pszRefusal)) return Fail(pszRefusal);
    Attach(m_ownFile, header);
    return true;
}

// Nothing is read here. The caller must have read exactly the header, since Start assumes the file
// position is kPrnHeaderSize, and the file must outlive the reader.
void PrnBandReader::Attach(CFile& file, const PrnHeader& header) {
    m_pFile = &file;
    m_header = header;
}

// Bit k chooses layer k. Bits at or above nColor are ignored by IsChosen. It must be set before
// the first Next, because Start counts the chosen layers only once.
void PrnBandReader::SelectLayers(std::uint32_t nLayerMask) {
    m_nLayerMask = nLayerMask;
}

// Each chosen layer must be CV_8UC1 and exactly header-sized, and the vector must hold nColor
// entries. Otherwise Start fails with kLayersTooLarge. Layers that are not chosen may have any
// shape.
void PrnBandReader::DecodeInto(std::vector<cv::Mat>& layers) {
    m_pLayers = &layers;
}

bool PrnBandReader::IsChosen(std::uint32_t nLayer) const {
    return nLayer < m_header.nColor && nLayer < kPrnMaxLayers && (m_nLayerMask >> nLayer) & 1u;
}

// Returns -1 when no chosen layer follows nAfter; an argument of -1 gives the first chosen layer.
int PrnBandReader::NextChosenLayer(int nAfter) const {
    for (int k = nAfter + 1; k < static_cast<int>(kPrnMaxLayers); ++k)
        if (IsChosen(static_cast<std::uint32_t>(k))) return k;
    return -1;
}

bool PrnBandReader::TargetLayersFit() const {
    if (!m_pLayers) return true;
    if (m_pLayers->size() != m_header.nColor) return false;
    for (std::uint32_t k = 0; k < m_header.nColor; ++k) {
        const cv::Mat& layer = (*m_pLayers)[k];
        if (IsChosen(k) &&
            (layer.type() != CV_8UC1 || std::uint64_t(layer.rows) != m_header.nHeight ||
             std::uint64_t(layer.cols) != m_header.nWidth))
            return false;
    }
    return true;
}

// Example: nLineBytes 1000, nColor 4, layers 0 and 2 chosen, nDataBytes 900. The first run is
// {0,900}. Layer 2 sits at offset 2000, a gap of 1100, so the run grows to {0,2900} and
// m_dataAt[2] is 2000. Then the row of 4000 bytes has only 1100 bytes left out, so the whole row
// becomes a single run.
void PrnBandReader::PlanRuns() {
    m_runs.clear();
    m_nRunBytes = 0;
    if (m_nDataBytes == 0) return;
    for (std::uint32_t k = 0; k < m_header.nColor; ++k) {
        if (!IsChosen(k)) continue;
        const std::uint64_t nOffset = std::uint64_t{k} * m_header.nLineBytes;
        // The gap cannot underflow: nDataBytes never exceeds nLineBytes, so each slot begins at or
        // after the end of the previous run.
        if (!m_runs.empty() &&
            nOffset - (m_runs.back().nOffset + m_runs.back().nBytes) <= kMaxBufferedGap) {
            const std::uint64_t nGap = nOffset - (m_runs.back().nOffset + m_runs.back().nBytes);
            m_runs.back().nBytes += nGap + m_nDataBytes;
            m_dataAt[k] = m_nRunBytes + nGap;
            m_nRunBytes += nGap + m_nDataBytes;
        } else {
            m_runs.push_back({nOffset, m_nDataBytes});
            m_dataAt[k] = m_nRunBytes;
            m_nRunBytes += m_nDataBytes;
        }
    }
    if (m_nRowBytes - m_nRunBytes <= kMaxBufferedGap) {
        // Little of each line row is left out: reading whole rows lets a band come in one read.
        for (std::uint32_t k = 0; k < m_header.nColor; ++k)
            m_dataAt[k] = std::uint64_t{k} * m_header.nLineBytes;
        m_runs.assign(1, Run{0, m_nRowBytes});
        m_nRunBytes = m_nRowBytes;
    }
}

// Both read buffers come from one allocation. Each holds one piece in piece mode, or else
// m_nBandRows rows of run bytes. At an unsupported depth nReadBytes is 0 and no buffer is
// allocated.
bool PrnBandReader::AllocateBuffers() {
    const std::uint64_t nReadBytes =
        m_bPieces ? std::min(m_budget.nPieceBytes, m_nDataBytes) : m_nBandRows * m_nRunBytes;
    if (nReadBytes > 0) {
        m_readBuffers.reset(new (std::nothrow) std::uint8_t[2 * nReadBytes]);
        if (!m_readBuffers) return false;
        m_pReadInto = m_readBuffers.get();
        m_pSpare = m_pReadInto + nReadBytes;
    }
    if (m_pLayers || PacksBands()) return true;
    m_bandBuffers.resize(m_header.nColor);
    for (std::uint32_t k = 0; k < m_header.nColor; ++k) {
        if (!IsChosen(k)) continue;
        // Own band buffers are needed only when decoding without caller layers; each holds
        // m_nBandRows rows of nWidth dots.
        m_bandBuffers[k].reset(new (std::nothrow) std::uint8_t[m_nBandRows * m_header.nWidth]);
        if (!m_bandBuffers[k]) return false;
    }
    return true;
}

bool PrnBandReader::Start() {
    m_bStarted = true;
    const PrnHeader& h = m_header;
    for (std::uint32_t k = 0; k < h.nColor; ++k)
        m_nChosen += IsChosen(k) ? 1 : 0;
    // No dot to hand out ends the reader without a refusal: m_bReading stays false, so Next keeps
    // returning false.
    if (!m_pFile || m_nChosen == 0 || h.nHeight == 0 || h.nWidth == 0) return false; // no dot
    if (!TargetLayersFit()) return Fail(PrnMessage::kLayersTooLarge);

    m_nRowBytes = std::uint64_t{h.nLineBytes} * h.nColor;
    // Example: nWidth 1001 at 2 bits gives (2002 + 7) / 8 = 251 bytes. This is capped at
    // nLineBytes when the header declares a shorter slot.
    m_nDataBytes = DotCodes::IsSupportedDepth(h.nColorBit)
                       ? std::min<std::uint64_t>((std::uint64_t{h.nWidth} * h.nColorBit + 7) / 8,
                                                 h.nLineBytes)
                       : 0; // other depths decode to 0 whatever the slot holds
    PlanRuns();
    // When one row's runs exceed the piece budget, each band is one row, read slot by slot in
    // pieces of at most nPieceBytes.
    m_bPieces = m_nRunBytes > m_budget.nPieceBytes;
    if (m_bPieces) {
        m_nBandRows = 1;
    } else {
        // Example: a budget of 1048576 piece bytes with 4000 run bytes gives 262 rows a band. With
        // no run bytes at all, every row fits in one band.
        m_nBandRows = m_nRunBytes > 0 ? m_budget.nPieceBytes / m_nRunBytes : h.nHeight;
        // Packed bands hold no decoded dots: the read budget alone sets their rows.
        if (!m_pLayers && !PacksBands())
            m_nBandRows = std::min<std::uint64_t>(
                m_nBandRows, std::max<std::uint64_t>(1, m_budget.nBandBytes /
                                                            (std::uint64_t{m_nChosen} * h.nWidth)));
        m_nBandRows = std::clamp<std::uint64_t>(m_nBandRows, 1, h.nHeight);
    }
    if (!AllocateBuffers()) return Fail(PrnMessage::kLayersTooLarge);

    m_nFilePos = kPrnHeaderSize; // Open and the caller of Attach read just the header
    StartReading(FirstPiece(0), m_pReadInto);
    return true;
}

// In band mode the last band takes only the rows that are left.
PrnBandReader::Piece PrnBandReader::FirstPiece(std::uint64_t nRow) const {
    Piece piece;
    piece.nRow = nRow;
    if (!m_bPieces) {
        piece.nRows = std::min<std::uint64_t>(m_nBandRows, m_header.nHeight - nRow);
        return piece;
    }
    piece.nRows = 1;
    piece.nLayer = NextChosenLayer(-1);
    piece.nBytes = std::min(m_budget.nPieceBytes, m_nDataBytes);
    piece.bEndsBand = piece.nBytes == m_nDataBytes && NextChosenLayer(piece.nLayer) < 0;
    return piece;
}

bool PrnBandReader::NextPiece(const Piece& piece, Piece& next) const {
    const std::uint64_t nNextRow = piece.nRow + piece.nRows;
    if (!m_bPieces || piece.bEndsBand) {
        if (nNextRow >= m_header.nHeight) return false;
        next = FirstPiece(nNextRow);
        return true;
    }
    next = piece;
    if (piece.nByte + piece.nBytes < m_nDataBytes) {
        next.nByte = piece.nByte + piece.nBytes;
    } else {
        next.nLayer = NextChosenLayer(piece.nLayer);
        next.nByte = 0;
    }
    next.nBytes = std::min(m_budget.nPieceBytes, m_nDataBytes - next.nByte);
    next.bEndsBand = next.nByte + next.nBytes == m_nDataBytes && NextChosenLayer(next.nLayer) < 0;
    return true;
}

void PrnBandReader::StartReading(const Piece& piece, std::uint8_t* pBuffer) {
    m_reading = piece;
    m_pReadInto = pBuffer;
    m_bReading = true;
    // The piece and the buffer are captured by value, so the read does not depend on m_reading,
    // which changes while it runs.
    const auto read = [this, piece, pBuffer] { return ReadPiece(piece, pBuffer); };
    if (m_nRunBytes == 0) {
        m_read = std::async(std::launch::deferred, read); // nothing to read: no thread
        return;
    }
    try {
        // std::async throws std::system_error when no thread can be started. A deferred read then
        // runs inside get, on this thread.
        m_read = std::async(std::launch::async, read);
    } catch (const std::system_error&) {
        m_read = std::async(std::launch::deferred, read); // no thread to be had: read here
    }
}

// m_nFilePos follows the file position so that back-to-back reads skip the seek. The count is
// split into chunks because Read takes a UINT. An exception thrown by CFile passes to the caller.
bool PrnBandReader::ReadAt(std::uint64_t nPos, std::uint8_t* pBytes, std::uint64_t nBytes) {
    if (nPos != m_nFilePos) m_pFile->Seek(static_cast<std::int64_t>(nPos), CFile::begin);
    m_nFilePos = nPos;
    for (std::uint64_t nDone = 0; nDone < nBytes;) {
        const auto nCount = static_cast<UINT>(std::min(nBytes - nDone, kMaxReadCount));
        const UINT nGot = m_pFile->Read(pBytes + nDone, nCount);
        m_nFilePos += nGot;
        if (nGot != nCount) return false; // the file ended before the raster its header declares
        nDone += nCount;
    }
    return true;
}

bool PrnBandReader::ReadPiece(const Piece& piece, std::uint8_t* pBuffer) {
    if (piece.nLayer >= 0)
        return ReadAt(kPrnHeaderSize + piece.nRow * m_nRowBytes +
                          std::uint64_t(piece.nLayer) * m_header.nLineBytes + piece.nByte,
                      pBuffer, piece.nBytes);
    // Runs that follow each other in the file are read with one call.
    std::uint64_t nStart = 0, nLength = 0;
    std::uint8_t* pInto = pBuffer;
    for (std::uint64_t y = piece.nRow; y < piece.nRow + piece.nRows; ++y) {
        for (const Run& run : m_runs) {
            const std::uint64_t nPos = kPrnHeaderSize + y * m_nRowBytes + run.nOffset;
            if (nLength > 0 && nPos == nStart + nLength) {
                nLength += run.nBytes;
                continue;
            }
            if (nLength > 0 && !ReadAt(nStart, pInto, nLength)) return false;
            pInto += nLength;
            nStart = nPos;
            nLength = run.nBytes;
        }
    }
    return nLength == 0 || ReadAt(nStart, pInto, nLength);
}

std::uint8_t* PrnBandReader::OutputRow(std::uint32_t nLayer, std::uint64_t nRow,
                                       std::uint64_t nBandRow) {
    // Caller layers are indexed by file row; own band buffers are indexed by row within the band.
    if (m_pLayers) return (*m_pLayers)[nLayer].ptr<std::uint8_t>(static_cast<int>(nRow));
    return m_bandBuffers[nLayer].get() + nBandRow * m_header.nWidth;
}

void PrnBandReader::DecodePiece(const Piece& piece, const std::uint8_t* pBytes,
                                std::uint64_t nBandRow) {
    const PrnHeader& h = m_header;
    if (piece.nLayer >= 0) {
        // Bytes nByte.. of one slot: each byte holds whole dots at every depth decoded.
        const auto nLayer = static_cast<std::uint32_t>(piece.nLayer);
        // Example: at 2 bits there are 4 dots a byte, so the piece at nByte 1000 starts at dot
        // 4000. Only the slot's last piece is cut to nWidth, dropping its padding bits.
        const std::uint64_t nDotsPerByte = 8 / h.nColorBit;
        const std::uint64_t x0 = piece.nByte * nDotsPerByte;
        const bool bLast = piece.nByte + piece.nBytes == m_nDataBytes;
        const std::uint64_t nDots = bLast ? h.nWidth - x0 : piece.nBytes * nDotsPerByte;
        DecodeSlot(pBytes, piece.nBytes, h.nColorBit, OutputRow(nLayer, piece.nRow, nBandRow) + x0,
                   nDots);
        return;
    }
    static const std::uint8_t kNoBytes = 0;
    if (!pBytes) pBytes = &kNoBytes; // nothing was read: every slot decodes from no bytes
    // The work estimate per row is the bytes read plus the dots written.
    ForRowsInParallel(piece.nRows, m_nRunBytes + std::uint64_t{h.nWidth} * m_nChosen,
                      [&](std::size_t nBegin, std::size_t nEnd) {
                          for (std::size_t i = nBegin; i < nEnd; ++i) {
                              const std::uint8_t* pRow = pBytes + i * m_nRunBytes;
                              for (std::uint32_t k = 0; k < h.nColor; ++k)
                                  if (IsChosen(k))
                                      DecodeSlot(pRow + m_dataAt[k], m_nDataBytes, h.nColorBit,
                                                 OutputRow(k, piece.nRow + i, nBandRow + i),
                                                 h.nWidth);
                          }
                      });
}

bool PrnBandReader::FileStillWhole() const {
    // Checked after the last band: a file cut short after its rows were read is still refused.
    return m_pFile->GetLength() >= kPrnHeaderSize + m_nRowBytes * m_header.nHeight;
}

bool PrnBandReader::Next(PrnBand& band) {
    if (m_bFailed) return false;
    if (!m_bStarted && !Start()) return false;
    if (!m_bReading) return false; // every row handed out
    const std::uint64_t nFirstRow = m_reading.nRow;
    std::uint64_t nRows = 0;
    // Whole rows are read together, so a band is one read buffer that stays put until the next
    // call: packed bands point into it.
    const bool bPacked = PacksBands();
    std::uint8_t* pPacked = nullptr;
    for (;;) {
        const Piece piece = m_reading;
        std::uint8_t* pBytes = m_pReadInto;
        m_bReading = false;
        // If the read throws, the exception leaves Next with the reader marked failed.
        m_bFailed = true; // a file error thrown from the read leaves the reader failed
        const bool bRead = m_read.get();
        m_bFailed = false;
        if (!bRead) return Fail(PrnMessage::kFileTooShort); // the file shrank meanwhile

        // The next piece is read while this one is decoded and, after the band's last piece,
        // while the caller works on the band.
        std::uint8_t* pNextBuffer = m_pSpare;
        m_pSpare = pBytes;
        Piece next;
        // Starting the next read before decoding lets the file read overlap the decoding.
        if (NextPiece(piece, next)) StartReading(next, pNextBuffer);
        if (bPacked)
            pPacked = pBytes;
        else
            DecodePiece(piece, pBytes, piece.nRow - nFirstRow);
        nRows = piece.nRow + piece.nRows - nFirstRow;
        if (piece.bEndsBand) break;
    }
    m_nNextRow = nFirstRow + nRows;
    if (m_nNextRow == m_header.nHeight && !FileStillWhole()) return Fail(PrnMessage::kFileTooShort);

    band = PrnBand{};
    band.nFirstRow = nFirstRow;
    band.nRows = static_cast<std::size_t>(nRows);
    band.nWidth = m_header.nWidth;
    if (bPacked) {
        band.nPackedBits = m_header.nColorBit;
        band.nPackedBytes = m_nDataBytes;
        for (std::uint32_t k = 0; k < m_header.nColor; ++k) {
            if (!IsChosen(k)) continue;
            // Packed rows point at the layer's slot offset inside the buffer just read, one row
            // every m_nRunBytes.
            band.rows[k] = pPacked + m_dataAt[k];
            band.strides[k] = m_nRunBytes;
        }
        return true;
    }
    for (std::uint32_t k = 0; k < m_header.nColor; ++k) {
        if (!IsChosen(k)) continue;
        band.rows[k] = OutputRow(k, nFirstRow, 0);
        // Caller layers step by their Mat row step, which can exceed nWidth; own buffers step by
        // nWidth.
        band.strides[k] = m_pLayers ? (*m_pLayers)[k].step[0] : m_header.nWidth;
    }
    return true;
}
