/*
 * Builds the writer for an extension and gives every writer a default way to write a band of rows.
 * PNG and TIFF writers are wrapped in a ThreadedRowWriter, so their encoding runs on a thread of
 * its own. Any other extension falls through to the PNM writer, so callers check Streams first.
 */
#include "imageio/RowImageWriter.h"

#include "imageio/PngRowWriter.h"
#include "imageio/PnmRowWriter.h"
#include "imageio/ThreadedRowWriter.h"
#include "imageio/TiffRowWriter.h"

// Row i starts nStride bytes after row i - 1, and the rows are handed to WriteRow in order;
// nStride may be larger than a row's own bytes when the band's buffer is padded.
void RowImageWriter::WriteRows(const std::uint8_t* pFirst, std::size_t nRows, std::size_t nStride) {
    for (std::size_t i = 0; i < nRows; ++i)
        WriteRow(pFirst + i * nStride);
}

bool RowImageWriter::Streams(const std::string& sExt) {
    return sExt == ".pgm" || sExt == ".ppm" || sExt == ".png" || sExt == ".tif" || sExt == ".tiff";
}

std::unique_ptr<RowImageWriter>
RowImageWriter::Make(CFile& file, const std::string& sExt, std::uint32_t nWidth,
                     std::uint32_t nHeight, int nChannels,
                     const std::vector<std::uint8_t>* pSrgbProfile) {
    // The compressed formats are encoded on a thread of their own, beside the decoding.
    const std::size_t nRowBytes = std::size_t{nWidth} * static_cast<std::size_t>(nChannels);
    if (sExt == ".png")
        return std::make_unique<ThreadedRowWriter>(
            std::make_unique<PngRowWriter>(file, nWidth, nHeight, nChannels,
                                           pSrgbProfile != nullptr),
            nRowBytes);
    if (sExt == ".tif" || sExt == ".tiff") {
        TiffRowWriter::Layout layout;
        layout.nChannels = nChannels;
        if (pSrgbProfile) layout.iccProfile = *pSrgbProfile;
        return std::make_unique<ThreadedRowWriter>(
            std::make_unique<TiffRowWriter>(file, nWidth, nHeight, layout), nRowBytes);
    }
    // Only ".ppm" sets the colour flag passed to the PNM writer; ".pgm", and any extension Streams
    // refuses, leave it false.
    return std::make_unique<PnmRowWriter>(file, sExt == ".ppm", nWidth, nHeight, nChannels);
}
