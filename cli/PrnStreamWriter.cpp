/*
 * Packs each band of 8-bit layer rows into the header's line slots and appends it to the file,
 * after the header. The slot buffer is sized once, for nBandRows rows, and reused by every
 * WriteRows call, so no call may pass more rows than that.
 */
#include "cli/PrnStreamWriter.h"

#include "platform/base/CheckedSize.h"
#include "platform/base/ParallelRows.h"
#include "prn/SlotEncoder.h"

#include <limits>

PrnStreamWriter::PrnStreamWriter(CFile& file, const PrnHeader& header, std::size_t nBandRows)
    : m_file(file), m_header(header),
      m_nLineRowBytes(std::size_t{header.nLineBytes} * header.nColor),
      m_slots(nBandRows * m_nLineRowBytes) {
    m_file.Write(&m_header, sizeof m_header);
}

std::uint64_t PrnStreamWriter::SlotBytes(const PrnHeader& header, std::uint64_t nBandRows) {
    return CheckedProduct(header.nLineBytes, header.nColor, nBandRows)
        .value_or(std::numeric_limits<std::uint64_t>::max());
}

void PrnStreamWriter::WriteRows(std::vector<std::vector<std::uint8_t>>& layers, std::size_t nRows) {
    // Row i of the band takes nColor slots of nLineBytes, layer k at k times nLineBytes: with
    // 100-byte slots and 4 layers a row is 400 bytes, and layer 2 starts at byte 200.
    ForRowsInParallel(nRows, m_nLineRowBytes, [&](std::size_t nBegin, std::size_t nEnd) {
        for (std::size_t i = nBegin; i < nEnd; ++i)
            for (std::size_t k = 0; k < layers.size(); ++k)
                EncodeRow(layers[k].data() + i * m_header.nWidth, m_header.nWidth,
                          m_header.nColorBit, false,
                          m_slots.data() + i * m_nLineRowBytes + k * m_header.nLineBytes,
                          m_header.nLineBytes);
    });
    m_file.Write(m_slots.data(), static_cast<UINT>(nRows * m_nLineRowBytes));
}
