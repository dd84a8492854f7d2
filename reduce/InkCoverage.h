#pragma once
// How much ink a layer stack lays down: per layer, and the total of the first four inks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

struct LayerCoverage {
    double dMeanInkPercent = 0; // mean dot value, a full dot = 100 %
    double dInkedPercent = 0;   // share of dots with any ink (value > 0)
};

struct TotalInk {
    double dMaxPercent = 0; // largest sum of layers 0-3 over all dots, a full dot = 100 % per ink
    double dAbove300Percent = 0; // share of dots whose sum is above 300 %
};

// Coverage of each 8-bit layer, counted exactly in 64 bits for layers of any size, in one pass
// over the rows shared among the cores; an empty layer counts as no ink.
std::vector<LayerCoverage> MeasureLayers(const std::vector<cv::Mat>& layers);

// Total ink of the first four layers, counted as the coverage is, or nothing with fewer than four
// layers or when layers 1-3 are not of layer 0's size and type.
std::optional<TotalInk> MeasureTotalInk(const std::vector<cv::Mat>& layers);

// Exact 64-bit sums of dots, the ground the figures above are computed from: whole layers and
// bands of rows add into the same sums and so give the same figures.
struct DotSums {
    std::uint64_t nInk = 0;   // sum of the dot values
    std::uint64_t nInked = 0; // dots above 0

    void Add(const DotSums& other) {
        nInk += other.nInk;
        nInked += other.nInked;
    }
};

struct InkSums {
    unsigned nMax = 0;        // largest sum of the four dots
    std::uint64_t nAbove = 0; // dots whose sum is above 300 %

    void Add(const InkSums& other) {
        nMax = std::max(nMax, other.nMax);
        nAbove += other.nAbove;
    }
};

// Adds nDots 8-bit dots to `sums`.
void AddDots(const std::uint8_t* pDots, std::size_t nDots, DotSums& sums);
// The dot value of a full dot, 100 % ink: 255 at every depth but 4 bits a dot, whose largest
// code reads back as 240.
constexpr unsigned kFullDot = 255;
// Adds nDots dots of the four inks, one run of each, to `sums`; above 300 % means a sum above
// three full dots of nFullDot.
void AddInkTotals(const std::uint8_t* pC, const std::uint8_t* pM, const std::uint8_t* pY,
                  const std::uint8_t* pK, std::size_t nDots, InkSums& sums,
                  unsigned nFullDot = kFullDot);
// Adds one row of packed 1-bit dots of each of nLayers layers (ppRows[k]: nBytes bytes as stored,
// the first dot in the high bit; nWidth dots, bytes and bits past them ignored) to pSums[k], and
// with pTotal the total of layers 0-3 (nLayers >= 4), as the decoded dots would add: counting set
// bits instead of decoding.
void AddPackedOneBitRow(const std::uint8_t* const* ppRows, std::uint32_t nLayers,
                        std::size_t nBytes, std::size_t nWidth, DotSums* pSums, InkSums* pTotal);
// The figures of a layer of nDots dots (no ink when it has none), a dot of nFullDot being 100 %.
LayerCoverage CoverageOf(const DotSums& sums, std::uint64_t nDots, unsigned nFullDot = kFullDot);
TotalInk TotalInkOf(const InkSums& sums, std::uint64_t nDots, unsigned nFullDot = kFullDot);
