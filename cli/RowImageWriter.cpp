/*
 * Chooses a row-at-a-time image writer by output extension: Streams tells which extensions have
 * one, and Make builds the PNG, TIFF or PNM writer on the caller's file.
 */
#include "cli/RowImageWriter.h"

#include "cli/PngRowWriter.h"
#include "cli/PnmRowWriter.h"
#include "cli/TiffRowWriter.h"

bool RowImageWriter::Streams(const std::string& sExt) {
    // Matching is exact and case-sensitive, so ".PNG" gives false.
    return sExt == ".pgm" || sExt == ".ppm" || sExt == ".png" || sExt == ".tif" || sExt == ".tiff";
}

std::unique_ptr<RowImageWriter> RowImageWriter::Make(CFile& file, const std::string& sExt,
                                                     std::uint32_t nWidth, std::uint32_t nHeight,
                                                     int nChannels) {
    if (sExt == ".png") return std::make_unique<PngRowWriter>(file, nWidth, nHeight, nChannels);
    if (sExt == ".tif" || sExt == ".tiff") {
        // Only the channel count is set; the other layout fields keep their defaults.
        TiffRowWriter::Layout layout;
        layout.nChannels = nChannels;
        return std::make_unique<TiffRowWriter>(file, nWidth, nHeight, layout);
    }
    // Every other extension lands here, ".pgm" included; only ".ppm" sets the flag.
    return std::make_unique<PnmRowWriter>(file, sExt == ".ppm", nWidth, nHeight, nChannels);
}
