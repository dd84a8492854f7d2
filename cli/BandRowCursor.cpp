/*
 * Hands out the rows of one pass's bands, one cut row at a time, cut to a rectangle of the job.
 * CutToJob first trims a region to the job's size. Rows keeps the last band taken and reads
 * further bands from the PrnBandReader only when the asked row lies past it. Each band it reads is
 * passed to onBand, cut to the same rectangle. The loop only moves forward, so each call must ask
 * for a row no earlier than the current band.
 */
#include "cli/BandRowCursor.h"

#include <algorithm>

DotRegion CutToJob(const DotRegion& region, std::uint32_t nWidth, std::uint32_t nHeight) {
    DotRegion cut = region;
    // Length of [nFrom, nFrom + nLength) inside [0, nJob), summed in 64 bits so the end cannot
    // overflow int: from 90, length 20, job 100 gives end 100 and length 10; from 120 gives max(0,
    // -20) = 0.
    const auto side = [](int nFrom, int nLength, std::uint32_t nJob) {
        const std::int64_t nEnd = std::min<std::int64_t>(std::int64_t{nFrom} + nLength, nJob);
        return static_cast<int>(std::max<std::int64_t>(0, nEnd - nFrom));
    };
    cut.nWidth = side(region.nX, region.nWidth, nWidth);
    cut.nHeight = side(region.nY, region.nHeight, nHeight);
    return cut;
}

bool BandRowCursor::Rows(int y, std::array<ComparedRow, kPrnMaxLayers>& rows) {
    rows.fill(ComparedRow{});
    // A row past the cut, or an empty cut, yields all-empty rows and success without reading any
    // band.
    if (y >= m_cut.nHeight || m_cut.nWidth == 0) return true;
    const std::uint64_t nRow = static_cast<std::uint64_t>(m_cut.nY) + static_cast<std::uint64_t>(y);
    // m_bAny forces the first read, since m_band holds no rows before it.
    while (!m_bAny || nRow >= m_band.nFirstRow + m_band.nRows) {
        if (!m_reader.Next(m_band)) return false;
        m_bAny = true;
        if (!onBand) continue;
        // The band's rows inside the cut, from its first dot.
        const std::uint64_t nFirst = std::max<std::uint64_t>(m_band.nFirstRow, m_cut.nY);
        const std::uint64_t nEnd = std::min<std::uint64_t>(
            m_band.nFirstRow + m_band.nRows,
            static_cast<std::uint64_t>(m_cut.nY) + static_cast<std::uint64_t>(m_cut.nHeight));
        // A band with no rows inside the cut is skipped, not shown.
        if (nFirst >= nEnd) continue;
        PrnBand cut = m_band;
        // Rows become relative to the cut. For example, band rows 100 to 163 with cut Y 120 and
        // height 30 give nFirst 120 and nEnd 150, so nFirstRow is 0 and nRows is 30.
        cut.nFirstRow = nFirst - static_cast<std::uint64_t>(m_cut.nY);
        cut.nRows = static_cast<std::size_t>(nEnd - nFirst);
        cut.nWidth = static_cast<std::size_t>(m_cut.nWidth);
        for (std::size_t l = 0; l < kPrnMaxLayers; ++l)
            if (cut.rows[l])
                cut.rows[l] = m_band.Row(static_cast<std::uint32_t>(l), nFirst - m_band.nFirstRow) +
                              (m_band.nPackedBits ? 0 : static_cast<std::size_t>(m_cut.nX));
        onBand(cut);
    }
    // Index of the job row within the band that now holds it.
    const std::size_t i = static_cast<std::size_t>(nRow - m_band.nFirstRow);
    for (std::uint32_t l = 0; l < kPrnMaxLayers; ++l)
        if (m_band.HasLayer(l))
            rows[l] = {m_band.Row(l, i) +
                           (m_band.nPackedBits ? 0 : static_cast<std::size_t>(m_cut.nX)),
                       m_band.nPackedBits == 1};
    return true;
}
