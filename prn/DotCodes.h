#pragma once
// The mapping between the codes stored in a ".prn" raster and the 8-bit dot values of a layer,
// shared by the reader (code -> dot value) and the writer (dot value -> code).
#include <cstdint>

namespace DotCodes {

// True for the depths the raster can hold: 1, 2, 4 or 8 bits per dot.
constexpr bool IsSupportedDepth(std::uint32_t nColorBit) {
    return nColorBit == 1 || nColorBit == 2 || nColorBit == 4 || nColorBit == 8;
}

// The largest code at a supported depth.
constexpr unsigned MaxCode(unsigned nColorBit) {
    return (1u << nColorBit) - 1u;
}

// The dot value a code reads back as: c * 255, c * 85, c * 16 or c for 1, 2, 4, 8 bits.
constexpr std::uint8_t ReadBackValue(unsigned nColorBit, unsigned nCode) {
    switch (nColorBit) {
    case 1:
        return static_cast<std::uint8_t>((nCode & 1u) * 255u);
    case 2:
        return static_cast<std::uint8_t>((nCode & 3u) * 85u);
    case 4:
        return static_cast<std::uint8_t>((nCode & 15u) * 16u);
    case 8:
        return static_cast<std::uint8_t>(nCode);
    default:
        return 0;
    }
}

// The code whose read-back value is nearest to the dot value, ties going to the larger code, so a
// layer that the reader produced is written back as the very codes it was read from.
constexpr std::uint8_t CodeOfDot(unsigned nColorBit, std::uint8_t nValue) {
    switch (nColorBit) {
    case 1:
        return nValue >> 7; // 0..127 nearer 0, 128..255 nearer 255
    case 2:                 // midpoints 42.5, 127.5, 212.5
        return static_cast<std::uint8_t>((nValue >= 43) + (nValue >= 128) + (nValue >= 213));
    case 4: // midpoints c * 16 + 8 go up; 232..255 all nearest 240
        return static_cast<std::uint8_t>((nValue > 247 ? 255 : nValue + 8) >> 4);
    default:
        return nValue;
    }
}

// What the writer stores in place of a dot value; the file receives its low nColorBit bits.
constexpr std::uint8_t StoredValue(unsigned nColorBit, bool bInvert, std::uint8_t nValue) {
    return bInvert ? static_cast<std::uint8_t>(255 - nValue) : CodeOfDot(nColorBit, nValue);
}

} // namespace DotCodes
