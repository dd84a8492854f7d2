/*
 * Decodes an X window dump held in memory into an 8-bit blue, green, red image. It first reads the
 * 25 big-endian header words and refuses anything but a version 7 true-colour ZPixmap with 24 or
 * 32 bits per pixel and contiguous colour masks. With overflow-checked arithmetic it then makes
 * sure that the header, the colour records and every image line lie inside the buffer before any
 * pixel is read. Each pixel is put together from its bytes in the dump's byte order and split into
 * channels through its masks. Every refusal gives an empty image and a message starting with "xwd:
 * ".
 */
#include "tools/screenshot/XwdImage.h"

#include "platform/base/CheckedSize.h"

#include <array>
#include <bit>

namespace {

// The header: 25 big-endian 32-bit words, followed by the window name up to header_size.
enum XwdField : std::size_t {
    kHeaderSize,
    kFileVersion,
    kPixmapFormat,
    kPixmapDepth,
    kPixmapWidth,
    kPixmapHeight,
    kXOffset,
    kByteOrder,
    kBitmapUnit,
    kBitmapBitOrder,
    kBitmapPad,
    kBitsPerPixel,
    kBytesPerLine,
    kVisualClass,
    kRedMask,
    kGreenMask,
    kBlueMask,
    kBitsPerRgb,
    kColormapEntries,
    kColorCount,
    // Only the first twenty words are read; the count of 25 sizes the fixed header.
    kFieldCount = 25
};
// 25 words of 4 bytes each: 100 bytes.
constexpr std::size_t kHeaderBytes = kFieldCount * 4;
constexpr std::uint32_t kXwdVersion = 7;
constexpr std::uint32_t kZPixmap = 2;
constexpr std::uint32_t kTrueColor = 4;
constexpr std::uint32_t kDirectColor = 5;
constexpr std::uint32_t kMsbFirst = 1;
constexpr std::uint64_t kColorRecordBytes = 12;
// X coordinates are 16-bit: no dump is wider or higher.
constexpr std::uint32_t kMaxSide = 32767;

XwdDecodeResult Refuse(std::string sWhy) {
    return {cv::Mat(), "xwd: " + std::move(sWhy)};
}

// The first byte is the most significant, e.g. 00 00 00 07 gives 7.
std::uint32_t BigEndianWord(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// Extracts one channel through its mask and brings it to 8 bits.
struct ChannelMask {
    std::uint32_t nMask;
    // Position of the lowest set bit of the mask, so shifting by it brings the channel down to bit
    // 0.
    int nShift;
    // Largest value the channel can hold, e.g. 31 for the mask 0xF800.
    std::uint32_t nMax;

    explicit ChannelMask(std::uint32_t mask)
        : nMask(mask), nShift(std::countr_zero(mask)), nMax(mask >> std::countr_zero(mask)) {}
    std::uint8_t operator()(std::uint32_t pixel) const {
        const std::uint32_t v = (pixel & nMask) >> nShift;
        // Scales 0..nMax to 0..255 with rounding: for a 5-bit channel, v 16 gives (4080 + 15) / 31
        // = 132; for an 8-bit channel the value comes out unchanged.
        return static_cast<std::uint8_t>((v * 255u + nMax / 2) / nMax);
    }
};

bool IsContiguousMask(std::uint32_t mask) {
    if (mask == 0) return false;
    const std::uint32_t shifted = mask >> std::countr_zero(mask);
    // Shifted down, a single run of ones plus one has no bit in common with itself (0xFF00 gives
    // 0xFF, and 0xFF & 0x100 is 0), while a mask with gaps such as 0x0F0F fails; the 16-bit limit
    // keeps v * 255 within 32 bits.
    return (shifted & (shifted + 1)) == 0 && std::popcount(mask) <= 16;
}

} // namespace

XwdDecodeResult DecodeXwd(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeaderBytes) return Refuse("shorter than its header");
    std::array<std::uint32_t, kFieldCount> h{};
    for (std::size_t i = 0; i < kFieldCount; ++i)
        h[i] = BigEndianWord(bytes.data() + 4 * i);

    if (h[kFileVersion] != kXwdVersion) return Refuse("not an X window dump of version 7");
    // The declared header must cover the 25 words and fit in the buffer; the window name between
    // them is skipped.
    if (h[kHeaderSize] < kHeaderBytes || h[kHeaderSize] > bytes.size())
        return Refuse("header size out of range");
    if (h[kPixmapFormat] != kZPixmap) return Refuse("only the ZPixmap layout is read");
    if (h[kVisualClass] != kTrueColor && h[kVisualClass] != kDirectColor)
        return Refuse("only true-colour dumps are read");
    const std::uint32_t nBitsPerPixel = h[kBitsPerPixel];
    if (nBitsPerPixel != 24 && nBitsPerPixel != 32)
        return Refuse("only 24 and 32 bits per pixel are read");
    const std::uint32_t nWidth = h[kPixmapWidth];
    const std::uint32_t nHeight = h[kPixmapHeight];
    // The side limit also keeps the casts to int for the cv::Mat dimensions in range.
    if (nWidth == 0 || nHeight == 0 || nWidth > kMaxSide || nHeight > kMaxSide)
        return Refuse("image size out of range");
    if (!IsContiguousMask(h[kRedMask]) || !IsContiguousMask(h[kGreenMask]) ||
        !IsContiguousMask(h[kBlueMask]))
        return Refuse("colour masks are not usable");

    const std::uint64_t nPixelBytes = nBitsPerPixel / 8;
    const std::uint64_t nLineBytes = h[kBytesPerLine];
    const auto nRowNeeds = CheckedMul(nWidth, nPixelBytes);
    // For example, 640 pixels at 32 bits need lines of at least 2560 bytes; padding beyond that is
    // allowed and skipped.
    if (!nRowNeeds || nLineBytes < *nRowNeeds) return Refuse("lines shorter than their pixels");
    const auto nColorBytes = CheckedMul(h[kColorCount], kColorRecordBytes);
    // Colour records of 12 bytes each follow the header, and the pixels start after them; any
    // overflow along the chain leaves nEnd empty and the dump is refused.
    const auto nDataStart = nColorBytes ? CheckedAdd(h[kHeaderSize], *nColorBytes) : std::nullopt;
    const auto nDataBytes = CheckedMul(nLineBytes, nHeight);
    const auto nEnd =
        nDataStart && nDataBytes ? CheckedAdd(*nDataStart, *nDataBytes) : std::nullopt;
    if (!nEnd || *nEnd > bytes.size()) return Refuse("shorter than the image its header declares");

    const ChannelMask red(h[kRedMask]), green(h[kGreenMask]), blue(h[kBlueMask]);
    const bool bMsbFirst = h[kByteOrder] == kMsbFirst;
    cv::Mat image(static_cast<int>(nHeight), static_cast<int>(nWidth), CV_8UC3);
    for (std::uint32_t y = 0; y < nHeight; ++y) {
        // Because the whole image was checked to end inside the buffer, every row start here lies
        // inside it.
        const std::uint8_t* pSrc = bytes.data() + *nDataStart + y * nLineBytes;
        std::uint8_t* pDst = image.ptr<std::uint8_t>(static_cast<int>(y));
        for (std::uint32_t x = 0; x < nWidth; ++x, pSrc += nPixelBytes, pDst += 3) {
            std::uint32_t pixel = 0;
            for (std::uint64_t b = 0; b < nPixelBytes; ++b) {
                // Least-significant-first bytes are taken in reverse, so that b0 b1 b2 gives the
                // pixel b2 b1 b0 either way.
                const std::uint32_t byte = bMsbFirst ? pSrc[b] : pSrc[nPixelBytes - 1 - b];
                pixel = (pixel << 8) | byte;
            }
            // OpenCV's 3-channel order puts blue first.
            pDst[0] = blue(pixel);
            pDst[1] = green(pixel);
            pDst[2] = red(pixel);
        }
    }
    return {image, std::string()};
}
