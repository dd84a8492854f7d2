/*
 * Builds small jobs for tests, either random codes at a depth or a fixed ink pattern, with each
 * code turned into the value the reader stores.
 */
#include "tests/inspect/InspectJobs.h"

InspectedJob RandomJob(unsigned nColorBit, int nLayers, int nWidth, int nHeight,
                       std::uint64_t nSeed, int nDpiX, int nDpiY) {
    InspectedJob job;
    job.nColorBit = nColorBit;
    job.nDpiX = nDpiX;
    job.nDpiY = nDpiY;
    // Seeding from nSeed makes the same arguments always give the same job.
    cv::RNG rng(nSeed);
    const unsigned nMax = DotCodes::MaxCode(nColorBit);
    for (int l = 0; l < nLayers; ++l) {
        cv::Mat layer(nHeight, nWidth, CV_8UC1);
        for (int y = 0; y < nHeight; ++y)
            for (int x = 0; x < nWidth; ++x)
                layer.at<std::uint8_t>(y, x) =
                    DotCodes::ReadBackValue(nColorBit, rng.uniform(0, static_cast<int>(nMax) + 1));
        job.layers.push_back(layer);
    }
    return job;
}

InspectedJob PatternJob(unsigned nColorBit, int nLayers, int nWidth, int nHeight,
                        const std::function<bool(int, int, int)>& fnInked) {
    InspectedJob job;
    job.nColorBit = nColorBit;
    job.nDpiX = job.nDpiY = 720;
    // The full dot is the stored value of the largest code at this depth.
    const std::uint8_t nFull = DotCodes::ReadBackValue(nColorBit, DotCodes::MaxCode(nColorBit));
    for (int l = 0; l < nLayers; ++l) {
        cv::Mat layer(nHeight, nWidth, CV_8UC1);
        for (int y = 0; y < nHeight; ++y)
            for (int x = 0; x < nWidth; ++x)
                layer.at<std::uint8_t>(y, x) = fnInked(l, x, y) ? nFull : 0;
        job.layers.push_back(layer);
    }
    return job;
}
