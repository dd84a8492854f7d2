/*
 * Gives each compression the import reads its worst-case expansion per stored byte, and multiplies
 * a strip's stored size by that expansion.
 */
#include "imageio/TiffDataBound.h"

#include "platform/base/CheckedSize.h"

#include <limits>
#include <tiff.h>

namespace {

// The most decoded bytes a stored byte gives, by compression (see the header).
std::optional<std::uint64_t> LargestExpansion(std::uint16_t nCompression) {
    switch (nCompression) {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_PACKBITS:
        return 64;
    case COMPRESSION_LZW:
        return 4552;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return 1032;
    default:
        return std::nullopt;
    }
}

} // namespace

bool IsBoundedCompression(std::uint16_t nCompression) {
    return LargestExpansion(nCompression).has_value();
}

std::optional<std::uint64_t> MostDecodedBytes(std::uint16_t nCompression, std::uint64_t nStored) {
    const std::optional<std::uint64_t> nExpansion = LargestExpansion(nCompression);
    if (!nExpansion) return std::nullopt;
    // A product beyond 64 bits saturates instead of wrapping, so a huge strip never looks small:
    // 2^60 stored LZW bytes give UINT64_MAX.
    return CheckedMul(nStored, *nExpansion).value_or(std::numeric_limits<std::uint64_t>::max());
}
