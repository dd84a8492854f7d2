#pragma once
// Decoding of X window dumps (the format `xwd` writes) in the true-colour ZPixmap layout that a
// 24-bit X server produces, into a 3-channel image (blue, green, red).
#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct XwdDecodeResult {
    cv::Mat image;     // 8-bit, 3 channels, blue, green, red; empty on failure
    std::string error; // why the dump was refused; empty on success
};

// Decodes a whole dump held in memory; never reads outside `bytes`.
XwdDecodeResult DecodeXwd(std::span<const std::uint8_t> bytes);
