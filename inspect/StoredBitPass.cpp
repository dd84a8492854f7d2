#include "inspect/StoredBitPass.h"

#include "inspect/Overview.h"
#include "platform/base/ParallelRows.h"

#include <algorithm>
#include <array>

namespace {

// Halves narrower than this are not worth a thread of their own.
constexpr std::size_t kMinHalfBytes = 4096;

// Row i of a band's layer as stored bytes from byte nByte0 on, at most nBytes of them: the band's
// own when packed, otherwise the decoded one-bit dots packed again into scratch (lines too long
// for the reader to keep packed).
const std::uint8_t* PackedRow(const PrnBand& band, std::uint32_t nLayer, std::size_t i,
                              std::size_t nByte0, std::size_t nMost,
                              std::vector<std::uint8_t>& scratch, std::size_t& nBytes) {
    if (band.nPackedBits == 1) {
        const std::size_t nHeld = band.nPackedBytes;
        nBytes = nHeld > nByte0 ? std::min(nMost, nHeld - nByte0) : 0;
        return band.Row(nLayer, i) + (nBytes > 0 ? nByte0 : 0);
    }
    // Only this part of the row is packed again: each half packs its own.
    const std::size_t nHeld = (band.nWidth + 7) / 8;
    nBytes = nHeld > nByte0 ? std::min(nMost, nHeld - nByte0) : 0;
    scratch.assign(nBytes, 0);
    const std::uint8_t* pDots = band.Row(nLayer, i);
    const std::size_t nEnd = std::min(band.nWidth, (nByte0 + nBytes) * 8);
    for (std::size_t x = nByte0 * 8; x < nEnd; ++x)
        if (pDots[x] >= 128) scratch[x / 8 - nByte0] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
    return scratch.data();
}

} // namespace

StoredBitPass::StoredBitPass(const StoredRaster& raster, int k, std::vector<unsigned> subsets)
    : m_k(k), m_nHeight(static_cast<std::uint64_t>(raster.Height())),
      m_nLayers(static_cast<std::size_t>(raster.LayerCount())),
      m_nTexels(static_cast<std::size_t>(LevelSize(raster.Width(), k))),
      m_nSubsets(subsets.size()) {
    const std::size_t nWidthBytes = (static_cast<std::size_t>(raster.Width()) + 7) / 8;
    // Split at a whole texel and a whole word, so that each half's texels and words are its own.
    const std::size_t nTexelBytes = std::size_t{1} << (k - 3);
    const std::size_t nAlign = std::max<std::size_t>(nTexelBytes, 8);
    const std::size_t nSplit = nWidthBytes / 2 / nAlign * nAlign;
    const bool bTwo = nSplit >= kMinHalfBytes && nWidthBytes - nSplit >= kMinHalfBytes;
    const std::size_t nEnds[] = {0, bTwo ? nSplit : nWidthBytes, nWidthBytes};
    for (std::size_t h = 0; h < (bTwo ? 2u : 1u); ++h) {
        Half half;
        half.nByte0 = nEnds[h];
        half.nBytes = nEnds[h + 1] - nEnds[h];
        half.nTexel0 = half.nByte0 / nTexelBytes;
        const std::uint64_t nDots =
            std::min<std::uint64_t>(static_cast<std::uint64_t>(raster.Width()) - half.nByte0 * 8,
                                    std::uint64_t{half.nBytes} * 8);
        half.counter.emplace(static_cast<int>(m_nLayers), nDots, subsets);
        half.scratch.resize(m_nLayers);
        m_halves.push_back(std::move(half));
    }
}

void StoredBitPass::CountHalf(Half& half, const PrnBand& band, std::size_t nRows) {
    const std::uint64_t nSide = std::uint64_t{1} << m_k;
    std::array<const std::uint8_t*, 8> rows{};
    std::size_t nDone = 0;
    for (std::size_t i = 0; i < band.nRows; ++i) {
        std::size_t nBytes = 0;
        for (std::size_t l = 0; l < m_nLayers; ++l)
            rows[l] = PackedRow(band, static_cast<std::uint32_t>(l), i, half.nByte0, half.nBytes,
                                half.scratch[l], nBytes);
        half.counter->AddRow(rows.data(), nBytes);
        const std::uint64_t y = band.nFirstRow + i;
        if ((y + 1) % nSide != 0 && y + 1 != m_nHeight) continue;
        if (nDone >= nRows) break;
        TexelRowCounts& row = m_rows[nDone++];
        for (std::size_t s = 0; s < m_nSubsets; ++s)
            half.counter->TexelCounts(s, m_k, row.counts.data() + s * m_nTexels + half.nTexel0);
        half.counter->Clear();
    }
}

std::span<const TexelRowCounts> StoredBitPass::Band(const PrnBand& band) {
    // The texel rows this band completes, made ready before the halves fill them side by side.
    const std::uint64_t nSide = std::uint64_t{1} << m_k;
    std::size_t nRows = 0;
    for (std::size_t i = 0; i < band.nRows; ++i) {
        const std::uint64_t y = band.nFirstRow + i;
        if ((y + 1) % nSide != 0 && y + 1 != m_nHeight) continue;
        if (m_rows.size() <= nRows) m_rows.emplace_back();
        m_rows[nRows].j = y / nSide;
        m_rows[nRows].counts.resize(m_nSubsets * m_nTexels);
        ++nRows;
    }
    ForRowsInParallel(m_halves.size(), std::size_t{1} << 30,
                      [&](std::size_t nBegin, std::size_t nEnd) {
                          for (std::size_t h = nBegin; h < nEnd; ++h)
                              CountHalf(m_halves[h], band, nRows);
                      });
    return {m_rows.data(), nRows};
}
