#pragma once
// Ink layers to colour planes: the light that cyan, magenta, yellow and black leave.
#include <opencv2/core.hpp>

#include <vector>

// Layers 0..3 as cyan, magenta, yellow, black -> planes blue, green, red. Fails, leaving
// `planes` as it was, unless layers 0..3 are 8-bit single-channel and none smaller than layer 0.
bool ConvertCmykToRgb(const std::vector<cv::Mat>& layers, std::vector<cv::Mat>& planes);
