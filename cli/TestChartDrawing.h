#pragma once
// A printer's test form drawn as four ink layers in the conversion's roles (cyan, magenta,
// yellow, black): step wedges and smooth gradients of each ink, overprint patches, a colour
// field, registration marks, hairlines, line pairs and a star target.
#include <opencv2/core.hpp>
#include <string>
#include <vector>

struct TestChartLayout {
    int nWidth = 2400;
    int nHeight = 1600;
    std::string sCaption; // printed small in the bottom margin, e.g. size, depth, resolution
};

// The smallest form on which every element keeps its shape.
constexpr int kTestChartMinSide = 120;

// Four 8-bit layers of nHeight x nWidth dots, 0 = no ink, 255 = full ink.
std::vector<cv::Mat> DrawTestChart(const TestChartLayout& layout);
