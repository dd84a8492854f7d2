#pragma once
// Writes a .prn band by band as its rows arrive: each band of rows of every layer is packed into
// line slots (the rows side by side on every core) and appended, so the memory taken is that of
// a band whatever the size of the job.
#include "platform/CFile.h"
#include "prn/PrnHeader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class PrnStreamWriter {
public:
    // Writes the header; bands of up to nBandRows rows follow.
    PrnStreamWriter(CFile& file, const PrnHeader& header, std::size_t nBandRows);

    // The slot bytes a band of nBandRows rows of the header's job takes; saturates at UINT64_MAX.
    static std::uint64_t SlotBytes(const PrnHeader& header, std::uint64_t nBandRows);

    // Packs and writes nRows rows; layers[k] + i * nWidth is row i of layer k (overwritten).
    void WriteRows(std::vector<std::vector<std::uint8_t>>& layers, std::size_t nRows);

private:
    CFile& m_file;
    PrnHeader m_header;
    std::size_t m_nLineRowBytes;
    std::vector<std::uint8_t> m_slots;
};
