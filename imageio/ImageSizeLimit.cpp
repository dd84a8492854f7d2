#include "imageio/ImageSizeLimit.h"

#include "platform/base/CheckedSize.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace {

// The PNM and BMP encoders size their whole output in `int`: beyond this they fail with a bare
// library error. A margin is kept for the file's header.
constexpr std::uint64_t kMaxUncompressedBytes = (std::uint64_t{1} << 31) - (1u << 20);

struct DimensionLimit {
    const char* pExt;
    std::uint64_t nMaxSide; // widest and tallest image the format's encoder takes
};

// PNG as the codec's library takes it by default; JPEG and WebP by their formats.
constexpr DimensionLimit kDimensionLimits[] = {
    {".png", 1000000}, {".jpg", 65500}, {".jpeg", 65500}, {".jpe", 65500}, {".webp", 16383},
};

bool IsUncompressed(const std::string& sExt) {
    for (const char* pExt : {".pbm", ".pgm", ".ppm", ".pnm", ".pxm", ".bmp", ".dib"})
        if (sExt == pExt) return true;
    return false;
}

std::string Dims(std::uint64_t nWidth, std::uint64_t nHeight) {
    return std::to_string(nWidth) + " x " + std::to_string(nHeight);
}

// A positive whole number from the environment, or nDefault.
std::uint64_t FromEnvironment(const char* pName, std::uint64_t nDefault) {
    const char* pValue = std::getenv(pName);
    if (!pValue || !*pValue) return nDefault;
    char* pEnd = nullptr;
    const unsigned long long n = std::strtoull(pValue, &pEnd, 10);
    return *pEnd == '\0' && n > 0 ? n : nDefault;
}

} // namespace

std::optional<std::string> ImageWriteSizeProblem(const std::string& sExt, std::uint64_t nWidth,
                                                 std::uint64_t nHeight, unsigned nChannels) {
    for (const DimensionLimit& limit : kDimensionLimits)
        if (sExt == limit.pExt && std::max(nWidth, nHeight) > limit.nMaxSide)
            return "the image is " + Dims(nWidth, nHeight) + " dots; " + sExt +
                   " images are at most " + std::to_string(limit.nMaxSide) +
                   " dots wide and high (use .tif)";
    if (IsUncompressed(sExt)) {
        // Rows are padded to 4 bytes in BMP; counting them so everywhere errs on the safe side.
        const auto nRowBytes = CheckedMul(nWidth, nChannels);
        const auto nBytes = nRowBytes ? CheckedMul((*nRowBytes + 3) / 4 * 4, nHeight) : nRowBytes;
        if (!nBytes || *nBytes > kMaxUncompressedBytes)
            return "the image is " + Dims(nWidth, nHeight) + " dots of " +
                   std::to_string(nChannels) + (nChannels == 1 ? " byte" : " bytes") + " (" +
                   (nBytes ? std::to_string(*nBytes) : std::string("over 2^64")) + " bytes); " +
                   sExt + " images are written up to " + std::to_string(kMaxUncompressedBytes) +
                   " bytes (use .png or .tif)";
    }
    return std::nullopt;
}

std::uint64_t MaxReadPixels() {
    constexpr std::uint64_t kBelow2To31 = (std::uint64_t{1} << 31) - 1;
    return std::min(FromEnvironment("OPENCV_IO_MAX_IMAGE_PIXELS", std::uint64_t{1} << 30),
                    kBelow2To31);
}

std::uint64_t MaxReadWidth() {
    return FromEnvironment("OPENCV_IO_MAX_IMAGE_WIDTH", std::uint64_t{1} << 20);
}

std::uint64_t MaxReadHeight() {
    return FromEnvironment("OPENCV_IO_MAX_IMAGE_HEIGHT", std::uint64_t{1} << 20);
}

std::optional<std::string> ImageReadSizeProblem(std::uint64_t nWidth, std::uint64_t nHeight) {
    const auto nPixels = CheckedMul(nWidth, nHeight);
    const std::string sSize = "the image is " + Dims(nWidth, nHeight) + " = " +
                              (nPixels ? std::to_string(*nPixels) : std::string("over 2^64")) +
                              " pixels";
    if (!nPixels || *nPixels > MaxReadPixels())
        return sSize + "; at most " + std::to_string(MaxReadPixels()) + " pixels can be read";
    if (nWidth > MaxReadWidth() || nHeight > MaxReadHeight())
        return sSize + "; at most " + Dims(MaxReadWidth(), MaxReadHeight()) +
               " pixels wide and high can be read";
    return std::nullopt;
}
