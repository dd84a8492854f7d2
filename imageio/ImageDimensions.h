#pragma once
// The width and height an image file declares, read from its header alone, so that an image too
// large to handle is refused before anything is decoded.
#include <cstdint>
#include <optional>
#include <string>

struct ImageDimensions {
    std::uint64_t nWidth = 0;
    std::uint64_t nHeight = 0;
};

// The dimensions declared by a PNM (P1-P6), PNG, BMP, TIFF or JPEG file, recognised by its first
// bytes; nothing for other formats or a header that cannot be read.
std::optional<ImageDimensions> ReadImageDimensions(const std::string& sPath);
