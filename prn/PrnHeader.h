#pragma once
// The 48-byte header of a ".prn" raster file: 32-bit little-endian fields, in file order.
#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "the header is moved between file and memory as one block");

struct PrnHeader {
    std::uint32_t nMagic;     // format mark, 0x5555 as written, not examined on reading
    std::int32_t nDpiX;       // horizontal resolution, carried through unchanged
    std::int32_t nDpiY;       // vertical resolution, carried through unchanged
    std::uint32_t nLineBytes; // bytes from one line slot to the next
    std::uint32_t nHeight;    // lines per layer
    std::uint32_t nWidth;     // dots per line
    std::uint32_t nReserved1;
    std::uint32_t nColor;    // number of layers
    std::uint32_t nColorBit; // bits per dot: 1, 2, 4 or 8
    std::uint32_t nReserved2[3];
};

static_assert(sizeof(PrnHeader) == 48);
static_assert(offsetof(PrnHeader, nColor) == 28);
static_assert(offsetof(PrnHeader, nColorBit) == 32);

constexpr std::uint32_t kPrnMagic = 0x5555;
constexpr std::size_t kPrnHeaderSize = sizeof(PrnHeader);
constexpr std::uint32_t kPrnMaxLayers = 8;
