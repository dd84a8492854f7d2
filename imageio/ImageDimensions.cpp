#include "imageio/ImageDimensions.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

// The longest header looked at: a JPEG's frame header may follow tables and embedded data.
constexpr std::size_t kMaxHeaderBytes = 1u << 20;

using Bytes = std::vector<unsigned char>;

std::uint64_t Big(const Bytes& b, std::size_t nAt, int nCount) {
    std::uint64_t n = 0;
    for (int i = 0; i < nCount; ++i)
        n = n << 8 | b[nAt + i];
    return n;
}

std::uint64_t Little(const Bytes& b, std::size_t nAt, int nCount) {
    std::uint64_t n = 0;
    for (int i = nCount - 1; i >= 0; --i)
        n = n << 8 | b[nAt + i];
    return n;
}

// "P1".."P6", then width and height as decimal numbers, with '#' comments to the end of a line.
std::optional<ImageDimensions> Pnm(const Bytes& b) {
    std::size_t i = 2;
    std::uint64_t nValues[2] = {};
    for (std::uint64_t& nValue : nValues) {
        while (i < b.size() && (std::isspace(b[i]) || b[i] == '#'))
            if (b[i++] == '#')
                while (i < b.size() && b[i] != '\n' && b[i] != '\r')
                    ++i;
        if (i >= b.size() || !std::isdigit(b[i])) return std::nullopt;
        for (; i < b.size() && std::isdigit(b[i]); ++i) {
            if (nValue > (UINT64_MAX - 9) / 10) return std::nullopt;
            nValue = nValue * 10 + (b[i] - '0');
        }
    }
    return ImageDimensions{nValues[0], nValues[1]};
}

// Signature, then the IHDR chunk: width and height as big-endian 32-bit numbers.
std::optional<ImageDimensions> Png(const Bytes& b) {
    if (b.size() < 24 || std::memcmp(&b[12], "IHDR", 4) != 0) return std::nullopt;
    return ImageDimensions{Big(b, 16, 4), Big(b, 20, 4)};
}

// File header, then the size of the bitmap header: 12 bytes with 16-bit dimensions, more with
// signed 32-bit ones (a negative height means top-down rows).
std::optional<ImageDimensions> Bmp(const Bytes& b) {
    if (b.size() < 26) return std::nullopt;
    if (Little(b, 14, 4) == 12) return ImageDimensions{Little(b, 18, 2), Little(b, 20, 2)};
    const auto nWidth = static_cast<std::int32_t>(Little(b, 18, 4));
    const auto nHeight = static_cast<std::int32_t>(Little(b, 22, 4));
    const auto abs = [](std::int32_t n) { return n < 0 ? -std::int64_t{n} : std::int64_t{n}; };
    return ImageDimensions{static_cast<std::uint64_t>(abs(nWidth)),
                           static_cast<std::uint64_t>(abs(nHeight))};
}

// The first directory's ImageWidth (256) and ImageLength (257), as SHORT or LONG values.
std::optional<ImageDimensions> Tiff(const Bytes& b) {
    const bool bBig = b[0] == 'M';
    const auto get = [&](std::size_t nAt, int nCount) {
        return bBig ? Big(b, nAt, nCount) : Little(b, nAt, nCount);
    };
    const std::uint64_t nDir = get(4, 4);
    if (nDir + 2 > b.size()) return std::nullopt;
    const std::uint64_t nEntries = get(nDir, 2);
    std::optional<std::uint64_t> width, height;
    for (std::uint64_t k = 0; k < nEntries && nDir + 2 + 12 * (k + 1) <= b.size(); ++k) {
        const std::size_t nAt = nDir + 2 + 12 * k;
        const std::uint64_t nTag = get(nAt, 2), nType = get(nAt + 2, 2);
        if (nType != 3 && nType != 4) continue;
        const std::uint64_t nValue = nType == 3 ? get(nAt + 8, 2) : get(nAt + 8, 4);
        if (nTag == 256) width = nValue;
        if (nTag == 257) height = nValue;
    }
    if (!width || !height) return std::nullopt;
    return ImageDimensions{*width, *height};
}

// Markers up to the first start-of-frame (C0-CF, except C4, C8 and CC), whose height and width
// are big-endian 16-bit numbers.
std::optional<ImageDimensions> Jpeg(const Bytes& b) {
    std::size_t i = 2;
    while (i + 9 <= b.size()) {
        if (b[i] != 0xFF) return std::nullopt;
        const unsigned char nMarker = b[i + 1];
        if (nMarker == 0xFF) {
            ++i; // fill byte
            continue;
        }
        if (nMarker >= 0xC0 && nMarker <= 0xCF && nMarker != 0xC4 && nMarker != 0xC8 &&
            nMarker != 0xCC)
            return ImageDimensions{Big(b, i + 7, 2), Big(b, i + 5, 2)};
        i += 2 + Big(b, i + 2, 2);
    }
    return std::nullopt;
}

} // namespace

std::optional<ImageDimensions> ReadImageDimensions(const std::string& sPath) {
    std::ifstream in(sPath, std::ios::binary);
    if (!in) return std::nullopt;
    Bytes b(kMaxHeaderBytes);
    in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
    b.resize(static_cast<std::size_t>(in.gcount()));
    if (b.size() < 8) return std::nullopt;
    if (b[0] == 'P' && b[1] >= '1' && b[1] <= '6') return Pnm(b);
    if (std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return Png(b);
    if (b[0] == 'B' && b[1] == 'M') return Bmp(b);
    if ((std::memcmp(b.data(), "II*\0", 4) == 0 || std::memcmp(b.data(), "MM\0*", 4) == 0))
        return Tiff(b);
    if (b[0] == 0xFF && b[1] == 0xD8) return Jpeg(b);
    return std::nullopt;
}
