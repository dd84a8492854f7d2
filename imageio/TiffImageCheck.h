#pragma once
// The checks a TIFF passes before `import` reads it: that it is a separated image the command
// takes, and that its strips can carry the dots its header declares.
#include "imageio/TiffResolution.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tiffio.h>

// What the current directory of a TIFF that passed SeparatedImageProblem holds.
struct TiffImage {
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    std::uint16_t nInks = 0;
    std::uint16_t nBits = 0;
    std::uint16_t nCompression = 1;  // COMPRESSION_NONE
    std::uint32_t nRowsPerStrip = 0; // at most nHeight
    TiffResolution resolution;
};

// A separated image in strips, 1 to 8 inks of unsigned 1, 2, 4 or 8-bit samples stored together,
// uncompressed or compressed with PackBits, LZW or Deflate, and without alpha: a .prn has no
// transparency, and an alpha sample would become an ink. Extra samples of no stated meaning are
// inks. Otherwise what was found, to refuse the file with.
std::optional<std::string> SeparatedImageProblem(TIFF* t, TiffImage& image);

// Whether the strips can hold the samples the header declares, each strip's stored bytes (as far
// as the file of nFileLength bytes holds them) expanded as far as the compression can expand
// them: a header that declares more is refused with both figures before anything is allocated
// for its rows.
std::optional<std::string> StripDataProblem(TIFF* t, const TiffImage& image,
                                            std::uint64_t nFileLength);
