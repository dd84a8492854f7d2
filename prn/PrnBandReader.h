#pragma once
// Reads the raster of a ".prn" file band by band: a bounded number of decoded rows at a time,
// whatever the size of the job, with the next raster bytes read on another thread while a band
// is decoded (and while the caller works on it). Slots are read only as far as their dots go:
// padding and the slots of layers not chosen are skipped, and a line longer than the read budget
// is read in pieces, so the read buffers stay bounded whatever the header declares.
#include "platform/CFile.h"
#include "platform/CString.h"
#include "prn/PrnBand.h"
#include "prn/PrnHeader.h"

#include <cstdint>
#include <future>
#include <memory>
#include <opencv2/core.hpp>
#include <vector>

// Opens sPath and checks its kind, length and header: the one gate every reader of the format
// passes. True with the header read and the file just past it; false with the message to show in
// pszRefusal (nullptr where the refusal has none).
bool OpenPrnFile(CFile& cf, const CString& sPath, PrnHeader& header, const char*& pszRefusal);

class PrnBandReader {
public:
    struct Budget {
        std::uint64_t nBandBytes = 8u << 20;  // decoded dots a band holds in the reader's buffers
        std::uint64_t nPieceBytes = 4u << 20; // raster bytes read at a time (two such buffers)
    };

    PrnBandReader();
    explicit PrnBandReader(Budget budget);
    PrnBandReader(const PrnBandReader&) = delete;
    PrnBandReader& operator=(const PrnBandReader&) = delete;
    ~PrnBandReader(); // waits for a read in progress

    // Opens the file and checks its length and header as CPrnFile::Read does. On refusal returns
    // false; GetRefusal() gives the reader's message (nullptr where it shows none).
    bool Open(const CString& sPath);
    // Reads from a file the caller opened and whose header it read and checked: the file stays
    // open, positioned just past the header, for as long as bands are read.
    void Attach(CFile& file, const PrnHeader& header);

    const PrnHeader& GetHeader() const { return m_header; }

    // Before the first band: decode only the layers whose bit is set in nLayerMask (bit k for
    // layer k); the other layers' slots are neither decoded nor, where they are long, read.
    void SelectLayers(std::uint32_t nLayerMask);
    // Before the first band: decode into these whole layers (nHeight x nWidth, 8-bit, one per
    // layer of the file) instead of the reader's band buffers; bands then point into them.
    void DecodeInto(std::vector<cv::Mat>& layers);

    // Before the first band: hand out the slots' bytes as stored instead of decoding them, for
    // callers that count on packed dots (see PrnBand::nPackedBits). Bands of lines too long to
    // read whole, and bands decoded into whole layers, are still decoded.
    void KeepPacked() { m_bKeepPacked = true; }

    // Decodes the next band and points `band` at it; the band's rows stay valid until the next
    // call. False at the end of the raster or on failure (see Failed). File errors leave as
    // CFileException.
    bool Next(PrnBand& band);

    // True once the reader has refused the file: a refused header, a file that ended early or
    // shrank while it was read, or buffers that could not be had. GetRefusal() says why.
    bool Failed() const { return m_bFailed; }
    const char* GetRefusal() const { return m_pszRefusal; }
    // Rows handed out so far, of GetHeader().nHeight.
    std::uint64_t GetRowsDone() const { return m_nNextRow; }

private:
    // Bytes of one line row read together: [nOffset, nOffset + nBytes) of the row's slots.
    struct Run {
        std::uint64_t nOffset;
        std::uint64_t nBytes;
    };
    // What one read fetches: whole rows (nLayer < 0), or bytes of one slot of a line too long to
    // read whole.
    struct Piece {
        std::uint64_t nRow = 0;
        std::uint64_t nRows = 0;
        int nLayer = -1;
        std::uint64_t nByte = 0;
        std::uint64_t nBytes = 0;
        bool bEndsBand = true;
    };

    bool Fail(const char* pszRefusal);
    bool IsChosen(std::uint32_t nLayer) const;
    int NextChosenLayer(int nAfter) const; // -1 when none follows
    bool TargetLayersFit() const;
    bool Start();
    void PlanRuns();
    bool AllocateBuffers();
    Piece FirstPiece(std::uint64_t nRow) const;
    bool NextPiece(const Piece& piece, Piece& next) const;
    void StartReading(const Piece& piece, std::uint8_t* pBuffer);
    bool ReadPiece(const Piece& piece, std::uint8_t* pBuffer);
    bool ReadAt(std::uint64_t nPos, std::uint8_t* pBytes, std::uint64_t nBytes);
    void DecodePiece(const Piece& piece, const std::uint8_t* pBytes, std::uint64_t nBandRow);
    std::uint8_t* OutputRow(std::uint32_t nLayer, std::uint64_t nRow, std::uint64_t nBandRow);
    bool FileStillWhole() const;
    // Whether bands are handed out packed (once the plan is made).
    bool PacksBands() const {
        return m_bKeepPacked && !m_bPieces && !m_pLayers && m_nDataBytes > 0;
    }

    Budget m_budget;
    CFile m_ownFile;
    CFile* m_pFile = nullptr;
    PrnHeader m_header{};
    bool m_bFailed = false;
    const char* m_pszRefusal = nullptr;
    std::uint32_t m_nLayerMask = 0xFF;
    std::vector<cv::Mat>* m_pLayers = nullptr;
    bool m_bKeepPacked = false;

    // The plan, made by the first Next.
    bool m_bStarted = false;
    std::uint32_t m_nChosen = 0;                // layers decoded
    std::uint64_t m_nDataBytes = 0;             // bytes of a chosen slot that hold dots
    std::uint64_t m_nRowBytes = 0;              // bytes of a line row: nColor slots
    std::vector<Run> m_runs;                    // what is read of each line row, in file order
    std::uint64_t m_nRunBytes = 0;              // their total
    std::uint64_t m_dataAt[kPrnMaxLayers] = {}; // each chosen slot's place in the row's run bytes
    bool m_bPieces = false; // lines too long to read whole: one row a band, in pieces
    std::uint64_t m_nBandRows = 0;
    std::uint64_t m_nFilePos = 0; // the file's position, kept by the reading thread

    std::uint64_t m_nNextRow = 0;
    Piece m_reading; // the piece being read ahead, when m_bReading
    bool m_bReading = false;
    std::unique_ptr<std::uint8_t[]> m_readBuffers;
    std::uint8_t* m_pReadInto = nullptr;                        // where m_reading goes
    std::uint8_t* m_pSpare = nullptr;                           // the other read buffer
    std::vector<std::unique_ptr<std::uint8_t[]>> m_bandBuffers; // per layer, own output
    std::future<bool> m_read; // declared last: finishes before the buffers go
};
