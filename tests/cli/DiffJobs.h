#pragma once
// The jobs the comparison tests write: layers of random codes at a depth, as the reader gives them.
#include "prn/DotCodes.h"

#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

struct DiffJob {
    std::vector<cv::Mat> layers;
    unsigned nBits = 1;
    int nDpi = 720;
};

// Random dot values as the reader gives them at the depth.
inline DiffJob RandomDiffJob(unsigned nBits, int nLayers, int nWidth, int nHeight,
                             std::uint64_t nSeed) {
    DiffJob job;
    job.nBits = nBits;
    cv::RNG rng(nSeed);
    for (int l = 0; l < nLayers; ++l) {
        cv::Mat layer(nHeight, nWidth, CV_8UC1);
        for (int y = 0; y < nHeight; ++y)
            for (int x = 0; x < nWidth; ++x)
                layer.at<std::uint8_t>(y, x) = DotCodes::ReadBackValue(
                    nBits, rng.uniform(0, static_cast<int>(DotCodes::MaxCode(nBits)) + 1));
        job.layers.push_back(layer);
    }
    return job;
}
