#pragma once
// Moving between separate 8-bit planes and one image whose dots carry a byte of each plane, row
// by row with 64-bit offsets: the library's own merge and split count in `int` and are not
// trusted with images of 2^31 bytes and more.
#include <opencv2/core.hpp>

#include <vector>

// Interleaves the planes (2-D, 8-bit, one channel, all of plane 0's size; 1 to 4 of them) into
// one image of that many channels, plane 0 first. False, leaving image as it was, when the planes
// are not such.
bool MergePlanes(const std::vector<cv::Mat>& planes, cv::Mat& image);

// Splits a 2-D 8-bit image of 1 to 4 channels into one plane per channel. False, leaving planes
// as they were, when the image is not such.
bool SplitPlanes(const cv::Mat& image, std::vector<cv::Mat>& planes);
