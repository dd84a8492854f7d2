#pragma once
// Every check the reader makes of a file's length and header, in one place and in the reader's
// order, so that a hostile header is refused before anything is allocated for it.
#include "prn/PrnHeader.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

enum class PrnHeaderVerdict {
    kValid,
    kFileTooLarge,   // 4 GiB or more: the length does not fit the format's 32-bit count
    kFileTooShort,   // shorter than the header, or than the raster the header declares
    kTooManyLayers,  // nColor above 8: refused without a message of its own
    kLayersTooLarge, // nHeight or nWidth beyond a signed 32-bit count
    kImplausible,    // more dots than the declared raster bytes could carry (see below)
};

// The largest file the format can describe: its length must fit an unsigned 32-bit count.
constexpr std::uint64_t kPrnMaxFileLength = 0xFFFFFFFFull;

// The most lines or dots a side of a layer may have: a layer's sides are signed 32-bit counts.
constexpr std::uint32_t kPrnMaxSide = std::numeric_limits<std::int32_t>::max();

// What a finding is about.
enum class PrnHeaderField {
    kFileLength, // the file's length against the format's limit
    kColor,      // nColor against kPrnMaxLayers
    kRaster,     // the file's length against 48 + nLineBytes * nHeight * nColor
    kWidth,      // nWidth against kPrnMaxSide
    kHeight,     // nHeight against kPrnMaxSide
    kDots,       // nColor * nHeight * nWidth against what the raster can carry
};

// One thing wrong with a file's length or header: which field, what it holds, what was expected
// of it, and the verdict the reader gives for it. A value or an expectation beyond 64 bits is
// absent.
struct PrnHeaderFinding {
    PrnHeaderField field;
    std::optional<std::uint64_t> nValue;
    std::optional<std::uint64_t> nExpected; // the bound the value broke
    PrnHeaderVerdict verdict;
};

// Bound on the layers a header may ask for: nColor * nHeight * nWidth dots may not exceed
// PrnDotsPerRasterByte(nColorBit) * (nLineBytes * nHeight * nColor) + kPrnSlackDots. A complete
// raster carries at most 8 / nColorBit dots per byte at the depths 1, 2, 4 and 8; the other depths
// decode to all-zero layers and keep the most any depth packs, kPrnDotsPerRasterByte. The slack
// admits small files whose slots are shorter than their lines (the dots beyond stay 0) while
// capping what such a header costs.
constexpr std::uint64_t kPrnDotsPerRasterByte = 8;
constexpr std::uint64_t kPrnSlackDots = 16ull << 20;

// The dots one raster byte can carry at nColorBit bits per dot, as the bound above counts them.
constexpr std::uint64_t PrnDotsPerRasterByte(std::uint32_t nColorBit) {
    switch (nColorBit) {
    case 1:
    case 2:
    case 4:
    case 8:
        return 8 / nColorBit;
    default:
        return kPrnDotsPerRasterByte;
    }
}

// nLineBytes * nHeight * nColor, or nothing when that overflows 64 bits.
std::optional<std::uint64_t> PrnRasterBytes(const PrnHeader& header);

// nColor * nHeight * nWidth, or nothing when that overflows 64 bits.
std::optional<std::uint64_t> PrnDotCount(const PrnHeader& header);

// Checks the file's length before its header is read: too large, or too short for a header.
PrnHeaderVerdict CheckPrnFileLength(std::uint64_t nFileLength);

// 48 + nLineBytes * nHeight * nColor: the length the header declares, or nothing beyond 64 bits.
std::optional<std::uint64_t> PrnDeclaredFileLength(const PrnHeader& header);

// Every finding of the header against the file's length, in the reader's order: file length,
// layer count (nothing further after a refused count), declared raster present, then (for a
// file with layers) each side, and the dot bound only when nothing else was found.
std::vector<PrnHeaderFinding> FindPrnHeaderFaults(const PrnHeader& header,
                                                  std::uint64_t nFileLength);

// The reader's verdict: that of the first finding, or kValid. Assumes CheckPrnFileLength passed.
PrnHeaderVerdict CheckPrnHeader(const PrnHeader& header, std::uint64_t nFileLength);

// The message the reader shows for a verdict; nullptr where it shows none.
const char* PrnHeaderMessage(PrnHeaderVerdict verdict);
