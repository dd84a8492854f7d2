/*
 * Writes an inspected job to a file as a PrnHeader followed, row by row, by one slot per layer,
 * each slot holding that layer's dot codes packed most significant bit first at nColorBit bits a
 * dot. StoredJob reads such a file back into a job through StoredRaster, so that tests can compare
 * the two.
 */
#include "tests/inspect/StoredJobFiles.h"

#include "prn/PrnHeader.h"

#include <fstream>
#include <vector>

void WriteJobFile(const InspectedJob& job, const std::string& sPath, std::uint32_t nLineBytes) {
    const unsigned nBits = job.nColorBit;
    const std::uint32_t nWidth = static_cast<std::uint32_t>(job.Width());
    // The default slot rounds the row's bits up to whole 32-bit words: 203 one-bit dots are 203
    // bits, (203 + 31) / 32 = 7 words, 28 bytes.
    if (nLineBytes == 0) nLineBytes = (nWidth * nBits + 31) / 32 * 4;
    PrnHeader h{};
    h.nMagic = kPrnMagic;
    h.nDpiX = job.nDpiX;
    h.nDpiY = job.nDpiY;
    h.nLineBytes = nLineBytes;
    h.nHeight = static_cast<std::uint32_t>(job.Height());
    h.nWidth = nWidth;
    h.nColor = static_cast<std::uint32_t>(job.LayerCount());
    h.nColorBit = nBits;
    std::ofstream out(sPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    std::vector<std::uint8_t> slot(nLineBytes);
    for (int y = 0; y < job.Height(); ++y)
        for (int l = 0; l < job.LayerCount(); ++l) {
            // The slot is reused, so it is cleared for each row and layer; its padding past the
            // last dot stays zero.
            std::fill(slot.begin(), slot.end(), 0);
            const std::uint8_t* pRow = job.layers[static_cast<std::size_t>(l)].ptr<std::uint8_t>(y);
            for (std::uint32_t x = 0; x < nWidth; ++x) {
                // The bit offset is taken in 64 bits so that a wide row times the depth cannot
                // wrap.
                const std::uint64_t nBit = std::uint64_t{x} * nBits;
                // With a slot shorter than the dots need, this dot and every dot after it in the
                // row are left out.
                if (nBit / 8 >= nLineBytes) break;
                // The code is shifted to sit high in its byte: at 2 bits, dot 5 starts at bit 10,
                // so it goes into byte 1 shifted by 8 - 2 - 2 = 4. A code never crosses a byte
                // only while nBits divides 8.
                slot[nBit / 8] |= static_cast<std::uint8_t>(DotCodes::CodeOfDot(nBits, pRow[x])
                                                            << (8 - nBits - nBit % 8));
            }
            out.write(reinterpret_cast<const char*>(slot.data()), nLineBytes);
        }
}

InspectedJob StoredJob(const std::string& sPath) {
    // The refusal text is not examined here.
    const char* pszRefusal = nullptr;
    return InspectedJob::FromFile(StoredRaster::Open(CString(sPath.c_str()), pszRefusal));
}
