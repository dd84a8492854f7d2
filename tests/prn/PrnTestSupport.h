#pragma once
// Helpers for the reader and writer tests: a scratch folder, whole-file bytes, header bytes, a
// recorder of the messages shown, and a sentinel layer stack that must survive refusals.
#include "platform/MessageRecorder.h"
#include "prn/PrnHeader.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

void WriteBytes(const std::string& path, const Bytes& bytes);
Bytes ReadBytes(const std::string& path);

// A header with the given geometry, 600 x 300 dpi, reserved fields 0.
PrnHeader MakeHeader(std::uint32_t nWidth, std::uint32_t nHeight, std::uint32_t nColor,
                     std::uint32_t nColorBit, std::uint32_t nLineBytes);
// ((nWidth * nColorBit + 31) / 32) * 4, the slot size the writer uses.
std::uint32_t StandardLineBytes(std::uint32_t nWidth, std::uint32_t nColorBit);
// The header's 48 bytes followed by the raster bytes.
Bytes FileBytes(const PrnHeader& header, const Bytes& raster = {});

// A layer stack a caller already holds: two small layers with recognisable contents.
std::vector<cv::Mat> SentinelStack();
// True when `stack` is the very stack SentinelStack() made (same memory, same dots).
::testing::AssertionResult IsUntouchedSentinel(const std::vector<cv::Mat>& stack,
                                               const std::vector<cv::Mat>& original);
// True when both images have the same size, type and dots.
bool SameDots(const cv::Mat& a, const cv::Mat& b);
// Random dots of any value, the same for the same seed.
cv::Mat RandomLayer(int nRows, int nCols, unsigned nSeed);
