#pragma once
// How much ink a layer stack lays down: per layer, and the total of the first four inks.
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

struct LayerCoverage {
    double dMeanInkPercent = 0; // mean dot value, 255 = 100 %
    double dInkedPercent = 0;   // share of dots with any ink (value > 0)
};

struct TotalInk {
    double dMaxPercent = 0;      // largest sum of layers 0-3 over all dots, 255 = 100 % per ink
    double dAbove300Percent = 0; // share of dots whose sum is above 300 %
};

// Coverage of each 8-bit layer, counted exactly in 64 bits for layers of any size, in one pass
// over the rows shared among the cores; an empty layer counts as no ink.
std::vector<LayerCoverage> MeasureLayers(const std::vector<cv::Mat>& layers);

// Total ink of the first four layers, counted as the coverage is, or nothing with fewer than four
// layers or when layers 1-3 are not of layer 0's size and type.
std::optional<TotalInk> MeasureTotalInk(const std::vector<cv::Mat>& layers);
