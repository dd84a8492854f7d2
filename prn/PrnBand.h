#pragma once
// A band of decoded rows handed out by PrnBandReader: rows nFirstRow .. nFirstRow + nRows - 1 of
// every decoded layer, 8-bit dot values, nWidth dots a row.
#include "prn/PrnHeader.h"

#include <array>
#include <cstddef>
#include <cstdint>

struct PrnBand {
    std::uint64_t nFirstRow = 0;
    std::size_t nRows = 0;
    std::size_t nWidth = 0;
    // The band's first row of each layer, nullptr for a layer that is not decoded.
    std::array<std::uint8_t*, kPrnMaxLayers> rows{};
    // Bytes from one row of a layer to the next.
    std::array<std::size_t, kPrnMaxLayers> strides{};
    // 0 when the rows hold 8-bit dot values; otherwise they hold nPackedBytes bytes of the slot
    // as stored, nPackedBits bits a dot, the first dot in the high bits (see KeepPacked).
    unsigned nPackedBits = 0;
    std::size_t nPackedBytes = 0;

    bool HasLayer(std::uint32_t nLayer) const {
        return nLayer < kPrnMaxLayers && rows[nLayer] != nullptr;
    }
    // Row i of the band (0 <= i < nRows) in layer nLayer, which must be decoded.
    std::uint8_t* Row(std::uint32_t nLayer, std::size_t i) const {
        return rows[nLayer] + i * strides[nLayer];
    }
};
