#include "cli/RowImageWriter.h"

#include "cli/PngRowWriter.h"
#include "cli/PnmRowWriter.h"

bool RowImageWriter::Streams(const std::string& sExt) {
    return sExt == ".pgm" || sExt == ".ppm" || sExt == ".png";
}

std::unique_ptr<RowImageWriter> RowImageWriter::Make(CFile& file, const std::string& sExt,
                                                     std::uint32_t nWidth, std::uint32_t nHeight,
                                                     int nChannels) {
    if (sExt == ".png") return std::make_unique<PngRowWriter>(file, nWidth, nHeight, nChannels);
    return std::make_unique<PnmRowWriter>(file, sExt == ".ppm", nWidth, nHeight, nChannels);
}
