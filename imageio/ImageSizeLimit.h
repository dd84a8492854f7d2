#pragma once
// The largest images the image codecs write and read, checked before any work is done: their
// encoders and decoders count in `int` or in fields of fixed width and fail, or report a bare
// library error, on images beyond these bounds.
#include <cstdint>
#include <optional>
#include <string>

// Why an image of nWidth x nHeight dots with nChannels bytes per dot cannot be written in the
// format of the extension sExt (".png", ...); nothing when it can, as far as its size goes.
std::optional<std::string> ImageWriteSizeProblem(const std::string& sExt, std::uint64_t nWidth,
                                                 std::uint64_t nHeight, unsigned nChannels);

// The most pixels `separate` reads: what the image codecs decode (2^30 pixels unless the
// environment variable OPENCV_IO_MAX_IMAGE_PIXELS says otherwise), and never 2^31 or more, so
// that every plane and layer made from the image stays below 2^31 bytes.
std::uint64_t MaxReadPixels();
// The widest and tallest image the codecs decode (2^20 unless OPENCV_IO_MAX_IMAGE_WIDTH or
// OPENCV_IO_MAX_IMAGE_HEIGHT say otherwise).
std::uint64_t MaxReadWidth();
std::uint64_t MaxReadHeight();

// Why an image of these dimensions is not read; nothing when it is within the limits above.
std::optional<std::string> ImageReadSizeProblem(std::uint64_t nWidth, std::uint64_t nHeight);
