#include "prn/StoredRaster.h"

#include "prn/DotCodes.h"
#include "prn/PrnBandReader.h"
#include "prn/PrnHeaderCheck.h"
#include "prn/SlotDecoder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Raw bytes a tile holds at most, and the slot bytes it covers across: whole slots on every
// job of sensible width, so that a band of rows is one read.
constexpr std::uint64_t kTileBytes = std::uint64_t{2} << 20;
constexpr std::uint64_t kChunkBytes = std::uint64_t{1} << 20;
constexpr std::uint64_t kMaxTileRows = 256;
// Bytes a sampled row is read in at a time.
constexpr std::uint64_t kSampleReadBytes = std::uint64_t{1} << 20;
// A span of at most this many dots whose tile is not in the cache is read by itself: a readout's
// window costs a few small reads rather than a tile's two megabytes.
constexpr int kDirectDots = 256;

// The dot value of dot d of the nBytes bytes at p, 0 past them.
std::uint8_t DotAt(const std::uint8_t* p, std::uint64_t nBytes, unsigned nBits, std::uint64_t d) {
    const std::uint64_t nBit = d * nBits;
    if (nBit / 8 >= nBytes) return 0;
    const unsigned nShift = 8 - nBits - static_cast<unsigned>(nBit % 8);
    return DotCodes::ReadBackValue(nBits, (p[nBit / 8] >> nShift) & DotCodes::MaxCode(nBits));
}

// Dots [d0, d0 + n) of the nBytes bytes at p into pOut; dots past the bytes are 0.
void DecodeDots(const std::uint8_t* p, std::uint64_t nBytes, unsigned nBits, std::uint64_t d0,
                std::size_t n, std::uint8_t* pOut) {
    const unsigned nPerByte = 8 / nBits;
    std::size_t i = 0;
    // Up to the first whole byte one by one, then a byte at a time.
    for (; i < n && (d0 + i) % nPerByte != 0; ++i)
        pOut[i] = DotAt(p, nBytes, nBits, d0 + i);
    if (i == n) return;
    const std::uint64_t nByte = (d0 + i) / nPerByte;
    if (nByte >= nBytes) {
        std::memset(pOut + i, 0, n - i);
        return;
    }
    DecodeSlot(p + nByte, static_cast<std::size_t>(nBytes - nByte), nBits, pOut + i, n - i);
}

} // namespace

std::shared_ptr<StoredRaster> StoredRaster::Open(const CString& sPath, const char*& pszRefusal,
                                                 std::uint64_t nCacheBytes) {
    std::shared_ptr<StoredRaster> raster(new StoredRaster);
    pszRefusal = nullptr;
    if (!OpenPrnFile(raster->m_file, sPath, raster->m_header, pszRefusal)) return nullptr;
    StoredRaster& r = *raster;
    r.m_sPath = sPath;
    const PrnHeader& h = r.m_header;
    const unsigned nBits = DotCodes::IsSupportedDepth(h.nColorBit) ? h.nColorBit : 8;
    r.m_nDataBytes = std::min<std::uint64_t>(
        h.nLineBytes, (static_cast<std::uint64_t>(h.nWidth) * nBits + 7) / 8);
    r.m_nChunkBytes = std::max<std::uint64_t>(1, std::min(r.m_nDataBytes, kChunkBytes));
    r.m_nTileRows = std::clamp<std::uint64_t>(
        kTileBytes / (std::max<std::uint64_t>(1, h.nColor) * r.m_nChunkBytes), 1, kMaxTileRows);
    r.m_nCacheBytes = nCacheBytes;
    struct stat st {};
    if (::fstat(r.m_file.GetHandle(), &st) == 0) {
        r.m_nDevice = static_cast<std::uint64_t>(st.st_dev);
        r.m_nInode = static_cast<std::uint64_t>(st.st_ino);
    }
    return raster;
}

void StoredRaster::ReadAt(std::uint64_t nPos, std::uint8_t* pOut, std::uint64_t nBytes) const {
    std::uint64_t nDone = 0;
    while (nDone < nBytes) {
        const ssize_t n =
            ::pread(m_file.GetHandle(), pOut + nDone, static_cast<std::size_t>(nBytes - nDone),
                    static_cast<off_t>(nPos + nDone));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The file ended before its raster (or cannot be read any more): what is missing
            // reads as blank, and the change is reported.
            std::memset(pOut + nDone, 0, static_cast<std::size_t>(nBytes - nDone));
            m_bChanged.store(true, std::memory_order_relaxed);
            return;
        }
        nDone += static_cast<std::uint64_t>(n);
    }
}

std::shared_ptr<const StoredRaster::Tile> StoredRaster::ReadTile(std::uint64_t nBand,
                                                                 std::uint64_t nChunk) const {
    auto tile = std::make_shared<Tile>();
    const std::uint64_t nColor = m_header.nColor;
    const std::uint64_t y0 = nBand * m_nTileRows;
    const std::uint64_t nRows = std::min<std::uint64_t>(m_nTileRows, m_header.nHeight - y0);
    const std::uint64_t nByte = nChunk * m_nChunkBytes;
    const std::uint64_t nBytes = std::min(m_nChunkBytes, m_nDataBytes - nByte);
    tile->bytes.assign(static_cast<std::size_t>(nRows * nColor * m_nChunkBytes), 0);
    if (m_nChunkBytes == m_header.nLineBytes) {
        // Whole slots without padding: the band is one run of the file.
        ReadAt(SlotPos(0, y0), tile->bytes.data(), tile->bytes.size());
        return tile;
    }
    for (std::uint64_t r = 0; r < nRows; ++r)
        for (std::uint64_t l = 0; l < nColor; ++l)
            ReadAt(SlotPos(static_cast<int>(l), y0 + r) + nByte,
                   tile->bytes.data() + (r * nColor + l) * m_nChunkBytes, nBytes);
    return tile;
}

std::shared_ptr<const StoredRaster::Tile> StoredRaster::TileFor(std::uint64_t nBand,
                                                                std::uint64_t nChunk) const {
    const std::uint64_t nChunks = (m_nDataBytes + m_nChunkBytes - 1) / m_nChunkBytes;
    const TileKey key = nBand * nChunks + nChunk;
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_tiles.find(key); it != m_tiles.end()) {
            m_recent.splice(m_recent.begin(), m_recent, it->second.at);
            return it->second.tile;
        }
    }
    // Read outside the lock, so that the workers of a frame read their tiles side by side; a
    // tile two of them read at once is kept once.
    std::shared_ptr<const Tile> tile = ReadTile(nBand, nChunk);
    std::lock_guard lock(m_mutex);
    if (auto it = m_tiles.find(key); it != m_tiles.end()) return it->second.tile;
    m_recent.push_front(key);
    m_tiles.emplace(key, Cached{tile, m_recent.begin()});
    m_nHeldBytes += tile->bytes.size();
    Trim();
    return tile;
}

void StoredRaster::Trim() const {
    // The newest tile stays whatever the bound: it is being read.
    while (m_nHeldBytes > m_nCacheBytes && m_recent.size() > 1) {
        auto it = m_tiles.find(m_recent.back());
        m_nHeldBytes -= it->second.tile->bytes.size();
        m_tiles.erase(it);
        m_recent.pop_back();
    }
}

std::uint64_t StoredRaster::CacheBytes() const {
    std::lock_guard lock(m_mutex);
    return m_nCacheBytes;
}

void StoredRaster::SetCacheBytes(std::uint64_t nBytes) {
    std::lock_guard lock(m_mutex);
    m_nCacheBytes = nBytes;
    Trim();
}

void StoredRaster::ReadDots(int nLayer, int y, int x0, int n, std::uint8_t* pOut) const {
    if (n <= 0) return;
    const bool bInside = nLayer >= 0 && nLayer < LayerCount() && y >= 0 && y < Height() &&
                         x0 >= 0 && x0 < Width() && DotCodes::IsSupportedDepth(ColorBit());
    if (!bInside || m_nDataBytes == 0) {
        std::memset(pOut, 0, static_cast<std::size_t>(n));
        return;
    }
    const unsigned nBits = ColorBit();
    const std::uint64_t nDotsPerChunk = m_nChunkBytes * 8 / nBits;
    const std::uint64_t nBand = static_cast<std::uint64_t>(y) / m_nTileRows;
    if (n <= kDirectDots && !HasTile(nBand, static_cast<std::uint64_t>(x0) / nDotsPerChunk)) {
        ReadDotsDirect(nLayer, y, x0, n, pOut);
        return;
    }
    const std::uint64_t nRow = static_cast<std::uint64_t>(y) % m_nTileRows;
    std::uint64_t x = static_cast<std::uint64_t>(x0);
    const std::uint64_t xEnd = x + static_cast<std::uint64_t>(n);
    const std::uint64_t nDataDots = m_nDataBytes * 8 / nBits;
    while (x < xEnd) {
        const std::uint64_t nChunk = x / nDotsPerChunk;
        if (x >= nDataDots) {
            // Past the slot's bytes: the dots the slot does not reach are 0.
            std::memset(pOut + (x - x0), 0, static_cast<std::size_t>(xEnd - x));
            return;
        }
        const std::uint64_t nChunkEnd = std::min(xEnd, (nChunk + 1) * nDotsPerChunk);
        const std::shared_ptr<const Tile> tile = TileFor(nBand, nChunk);
        const std::uint64_t nBytes = std::min(m_nChunkBytes, m_nDataBytes - nChunk * m_nChunkBytes);
        const std::uint8_t* pBytes =
            tile->bytes.data() +
            (nRow * m_header.nColor + static_cast<std::uint64_t>(nLayer)) * m_nChunkBytes;
        DecodeDots(pBytes, nBytes, nBits, x - nChunk * nDotsPerChunk,
                   static_cast<std::size_t>(nChunkEnd - x), pOut + (x - x0));
        x = nChunkEnd;
    }
}

bool StoredRaster::HasTile(std::uint64_t nBand, std::uint64_t nChunk) const {
    const std::uint64_t nChunks = (m_nDataBytes + m_nChunkBytes - 1) / m_nChunkBytes;
    std::lock_guard lock(m_mutex);
    return m_tiles.count(nBand * nChunks + nChunk) != 0;
}

void StoredRaster::ReadDotsDirect(int nLayer, int y, int x0, int n, std::uint8_t* pOut) const {
    const unsigned nBits = ColorBit();
    const std::uint64_t nFirst = static_cast<std::uint64_t>(x0) * nBits / 8;
    const std::uint64_t nLast = std::min<std::uint64_t>(
        (static_cast<std::uint64_t>(x0) + static_cast<std::uint64_t>(n)) * nBits / 8 + 1,
        m_nDataBytes);
    std::uint8_t bytes[kDirectDots + 2] = {};
    const std::uint64_t nBytes = nLast > nFirst ? nLast - nFirst : 0;
    ReadAt(SlotPos(nLayer, static_cast<std::uint64_t>(y)) + nFirst, bytes, nBytes);
    DecodeDots(bytes, nBytes, nBits, static_cast<std::uint64_t>(x0) - nFirst * 8 / nBits,
               static_cast<std::size_t>(n), pOut);
}

void StoredRaster::SampleDots(int nLayer, int y, const int* pCols, int n,
                              std::uint8_t* pOut) const {
    if (n <= 0) return;
    if (nLayer < 0 || nLayer >= LayerCount() || y < 0 || y >= Height() ||
        !DotCodes::IsSupportedDepth(ColorBit()) || m_nDataBytes == 0) {
        std::memset(pOut, 0, static_cast<std::size_t>(n));
        return;
    }
    const unsigned nBits = ColorBit();
    thread_local std::vector<std::uint8_t> buffer;
    buffer.resize(static_cast<std::size_t>(std::min(kSampleReadBytes, m_nDataBytes)));
    const std::uint64_t nSlot = SlotPos(nLayer, static_cast<std::uint64_t>(y));
    std::uint64_t nFirst = 0, nHeld = 0; // the slot bytes in the buffer
    for (int i = 0; i < n; ++i) {
        const std::uint64_t nByte = static_cast<std::uint64_t>(pCols[i]) * nBits / 8;
        if (nByte >= m_nDataBytes) {
            pOut[i] = 0;
            continue;
        }
        if (nByte < nFirst || nByte >= nFirst + nHeld) {
            nFirst = nByte;
            nHeld = std::min<std::uint64_t>(buffer.size(), m_nDataBytes - nByte);
            ReadAt(nSlot + nFirst, buffer.data(), nHeld);
        }
        pOut[i] = DotAt(buffer.data() + (nByte - nFirst), 1, nBits,
                        static_cast<std::uint64_t>(pCols[i]) * nBits % 8 / nBits);
    }
}

bool StoredRaster::OpenBandReader(PrnBandReader& reader) const {
    // The descriptor's own entry names the open file itself, whatever its name now leads to.
    const std::string sSelf = "/proc/self/fd/" + std::to_string(m_file.GetHandle());
    return reader.Open(CString(sSelf.c_str()));
}

bool StoredRaster::CheckFile() const {
    const std::uint64_t nRaster =
        static_cast<std::uint64_t>(m_header.nLineBytes) * m_header.nHeight * m_header.nColor;
    struct stat st {};
    if (::fstat(m_file.GetHandle(), &st) != 0 ||
        static_cast<std::uint64_t>(st.st_size) < kPrnHeaderSize + nRaster)
        m_bChanged.store(true, std::memory_order_relaxed);
    struct stat named {};
    if (::stat(m_sPath.GetString(), &named) != 0 ||
        static_cast<std::uint64_t>(named.st_dev) != m_nDevice ||
        static_cast<std::uint64_t>(named.st_ino) != m_nInode)
        m_bChanged.store(true, std::memory_order_relaxed);
    return Changed();
}
