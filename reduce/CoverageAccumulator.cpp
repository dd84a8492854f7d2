/*
 * Gathers ink coverage band by band: Add sends packed bands to AddPacked, and each path splits the
 * band's rows among workers with ForRowsInParallel. Each worker sums its rows into its own DotSums
 * per layer and one InkSums, then merges them once through Gather under a lock the band's workers
 * share. m_nRows grows by each band's rows, and Layers and Total divide the kept sums over m_nRows
 * * m_nWidth dots.
 */
#include "reduce/CoverageAccumulator.h"

#include "platform/base/ParallelRows.h"
#include "prn/SlotDecoder.h"

#include <mutex>

CoverageAccumulator::CoverageAccumulator(std::uint32_t nLayers, std::uint64_t nWidth,
                                         unsigned nFullDot)
    : m_nLayers(nLayers), m_nWidth(nWidth), m_nFullDot(nFullDot), m_layers(nLayers) {}

void CoverageAccumulator::Add(const PrnBand& band) {
    // A nonzero nPackedBits marks a band whose rows are still packed.
    if (band.nPackedBits != 0) {
        AddPacked(band);
        return;
    }
    const std::size_t nWidth = band.nWidth;
    // Total ink needs layers 0 to 3, so it is summed only with four or more layers, as Total
    // checks.
    const bool bTotal = m_nLayers >= 4;
    std::mutex sumsLock;
    ForRowsInParallel(band.nRows, nWidth * m_nLayers, [&](std::size_t nBegin, std::size_t nEnd) {
        std::vector<DotSums> parts(m_nLayers);
        InkSums total;
        // Sums stay local to the worker, so the lock is taken once per worker and not once per
        // row.
        for (std::size_t i = nBegin; i < nEnd; ++i) {
            for (std::uint32_t k = 0; k < m_nLayers; ++k)
                AddDots(band.Row(k, i), nWidth, parts[k]);
            if (bTotal)
                AddInkTotals(band.Row(0, i), band.Row(1, i), band.Row(2, i), band.Row(3, i), nWidth,
                             total, m_nFullDot);
        }
        Gather(sumsLock, parts, total);
    });
    m_nRows += band.nRows;
}

void CoverageAccumulator::AddPacked(const PrnBand& band) {
    const std::size_t nWidth = band.nWidth;
    const bool bTotal = m_nLayers >= 4;
    const bool bOneBit = band.nPackedBits == 1;
    std::mutex sumsLock;
    ForRowsInParallel(
        band.nRows, band.nPackedBytes * m_nLayers, [&](std::size_t nBegin, std::size_t nEnd) {
            std::vector<DotSums> parts(m_nLayers);
            InkSums total;
            // Other depths are decoded here, a row at a time, and counted as decoded bands are.
            std::vector<std::uint8_t> decoded(bOneBit ? 0 : nWidth * m_nLayers);
            std::vector<const std::uint8_t*> rows(m_nLayers);
            for (std::size_t i = nBegin; i < nEnd; ++i) {
                for (std::uint32_t k = 0; k < m_nLayers; ++k)
                    rows[k] = band.Row(k, i);
                if (bOneBit) {
                    AddPackedOneBitRow(rows.data(), m_nLayers, band.nPackedBytes, nWidth,
                                       parts.data(), bTotal ? &total : nullptr);
                    // The one-bit path has already added the totals, so decoding is skipped.
                    continue;
                }
                for (std::uint32_t k = 0; k < m_nLayers; ++k) {
                    std::uint8_t* pRow = decoded.data() + k * nWidth;
                    DecodeSlot(rows[k], band.nPackedBytes, band.nPackedBits, pRow, nWidth);
                    AddDots(pRow, nWidth, parts[k]);
                }
                if (bTotal)
                    AddInkTotals(decoded.data(), decoded.data() + nWidth,
                                 decoded.data() + 2 * nWidth, decoded.data() + 3 * nWidth, nWidth,
                                 total, m_nFullDot);
            }
            Gather(sumsLock, parts, total);
        });
    m_nRows += band.nRows;
}

void CoverageAccumulator::Gather(std::mutex& sumsLock, const std::vector<DotSums>& parts,
                                 const InkSums& total) {
    const std::lock_guard<std::mutex> lock(sumsLock);
    for (std::uint32_t k = 0; k < m_nLayers; ++k)
        m_layers[k].Add(parts[k]);
    m_total.Add(total);
}

std::vector<LayerCoverage> CoverageAccumulator::Layers() const {
    std::vector<LayerCoverage> coverage;
    coverage.reserve(m_nLayers);
    for (const DotSums& sums : m_layers)
        coverage.push_back(CoverageOf(sums, m_nRows * m_nWidth, m_nFullDot));
    return coverage;
}

std::optional<TotalInk> CoverageAccumulator::Total() const {
    if (m_nLayers < 4) return std::nullopt;
    return TotalInkOf(m_total, m_nRows * m_nWidth, m_nFullDot);
}
