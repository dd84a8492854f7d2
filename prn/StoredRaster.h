#pragma once
// A ".prn" job read on demand: the dots stay in the file, as it stores them, and a row of a
// layer is decoded when asked for, from tiles of raw slot bytes kept in a cache of bounded size.
// Reads are positioned reads (pread) of the one descriptor the raster opened, so that they are
// safe from any thread, never move a file position, and never map the file: a file that shrinks
// under the raster reads as zero dots past its new end and is reported by Changed(), never by a
// signal.
#include "platform/CFile.h"
#include "platform/CString.h"
#include "prn/PrnHeader.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class PrnBandReader;

class StoredRaster {
public:
    // The most the tile cache holds by default.
    static constexpr std::uint64_t kDefaultCacheBytes = std::uint64_t{192} << 20;

    // Opens sPath through the reader's gate (kind, length, header); nullptr with the reader's
    // message in pszRefusal (nullptr where it shows none) when refused. File errors leave as
    // CFileException.
    static std::shared_ptr<StoredRaster> Open(const CString& sPath, const char*& pszRefusal,
                                              std::uint64_t nCacheBytes = kDefaultCacheBytes);

    StoredRaster(const StoredRaster&) = delete;
    StoredRaster& operator=(const StoredRaster&) = delete;

    const PrnHeader& Header() const { return m_header; }
    int Width() const { return static_cast<int>(m_header.nWidth); }
    int Height() const { return static_cast<int>(m_header.nHeight); }
    int LayerCount() const { return static_cast<int>(m_header.nColor); }
    unsigned ColorBit() const { return m_header.nColorBit; }
    const CString& Path() const { return m_sPath; }
    std::uint64_t CacheBytes() const;
    // Bounds the tile cache anew (before or between uses; tiles beyond it are dropped).
    void SetCacheBytes(std::uint64_t nBytes);

    // The dot values (as the reader decodes them) of dots [x0, x0 + n) of row y of a layer, into
    // pOut, through the tile cache. Arguments outside the job give zeros.
    void ReadDots(int nLayer, int y, int x0, int n, std::uint8_t* pOut) const;
    // The dot values at the columns pCols[0, n) (ascending, inside the job) of row y of a layer,
    // read straight from the file: for rows sampled far apart, which the cache would only churn.
    void SampleDots(int nLayer, int y, const int* pCols, int n, std::uint8_t* pOut) const;

    // Opens a band reader on this same file, even when its name now leads elsewhere: the reader
    // then checks it as it goes, as every reader does. False when it cannot be opened.
    bool OpenBandReader(PrnBandReader& reader) const;

    // True once a read came up short or CheckFile found the file shorter or replaced.
    bool Changed() const { return m_bChanged.load(std::memory_order_relaxed); }
    // Looks at the file now: shorter than its raster, or its name leading to another file, marks
    // the raster changed. Returns Changed().
    bool CheckFile() const;

    // The bytes of a slot that hold dots: the slot, or less when the dots end before it.
    std::uint64_t DataBytes() const { return m_nDataBytes; }

private:
    StoredRaster() = default;

    // Rows [nBand * m_nTileRows, ...) x slot bytes [nChunk * m_nChunkBytes, ...) of every layer.
    struct Tile {
        std::vector<std::uint8_t> bytes; // row r, layer l at (r * nColor + l) * m_nChunkBytes
    };
    using TileKey = std::uint64_t;
    std::shared_ptr<const Tile> TileFor(std::uint64_t nBand, std::uint64_t nChunk) const;
    bool HasTile(std::uint64_t nBand, std::uint64_t nChunk) const;
    // A short span read by itself, past the cache.
    void ReadDotsDirect(int nLayer, int y, int x0, int n, std::uint8_t* pOut) const;
    // Drops the least recent tiles until the cache is within its bound; m_mutex held.
    void Trim() const;
    std::shared_ptr<const Tile> ReadTile(std::uint64_t nBand, std::uint64_t nChunk) const;
    // Reads nBytes at nPos; the part the file no longer holds reads as zeros and marks a change.
    void ReadAt(std::uint64_t nPos, std::uint8_t* pOut, std::uint64_t nBytes) const;
    std::uint64_t SlotPos(int nLayer, std::uint64_t y) const {
        return kPrnHeaderSize +
               (y * m_header.nColor + static_cast<std::uint64_t>(nLayer)) * m_header.nLineBytes;
    }

    CString m_sPath;
    CFile m_file;
    PrnHeader m_header{};
    std::uint64_t m_nDataBytes = 0;  // bytes of a slot that hold dots
    std::uint64_t m_nChunkBytes = 0; // slot bytes a tile covers
    std::uint64_t m_nTileRows = 0;
    std::uint64_t m_nCacheBytes = 0;
    std::uint64_t m_nDevice = 0, m_nInode = 0;
    mutable std::atomic<bool> m_bChanged{false};

    mutable std::mutex m_mutex;          // guards the cache
    mutable std::list<TileKey> m_recent; // most recent first
    struct Cached {
        std::shared_ptr<const Tile> tile;
        std::list<TileKey>::iterator at;
    };
    mutable std::unordered_map<TileKey, Cached> m_tiles;
    mutable std::uint64_t m_nHeldBytes = 0;
};
