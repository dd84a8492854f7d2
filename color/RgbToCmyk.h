#pragma once
// Colour planes to ink layers: the separation of blue, green and red into four inks.
#include <opencv2/core.hpp>

#include <vector>

// Planes blue, green, red -> layers cyan, magenta, yellow, black. Fails, leaving `layers`
// as it was, unless planes 0..2 are 8-bit single-channel and none smaller than plane 0.
bool ConvertRgbToCmyk(const std::vector<cv::Mat>& planes, std::vector<cv::Mat>& layers);
