#pragma once
// The raster the inspector looks at: either the decoded 8-bit layers (shared with their owner,
// never copied) or the file itself, read on demand; the file's bits per dot and its resolution on
// each axis. Everything that reads dots goes through Row and Sample, so that both kinds are
// drawn, read and measured by the same code.
#include "prn/DotCodes.h"
#include "prn/StoredRaster.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct InspectedJob {
    // cv::Mat headers share the owner's pixels; the owner must not change them while in use.
    std::vector<cv::Mat> layers;
    // The file, when the layers are not decoded (layers then empty).
    std::shared_ptr<const StoredRaster> stored;
    // For a job read from its file: the most its overview levels may take (the memory the
    // process could give them when it was opened).
    std::uint64_t nOverviewRoom = UINT64_MAX;
    unsigned nColorBit = 8;
    int nDpiX = 0;
    int nDpiY = 0;

    // A job read from the file on demand, with its depth and resolution.
    static InspectedJob FromFile(std::shared_ptr<const StoredRaster> raster,
                                 std::uint64_t nOverviewRoom = UINT64_MAX);

    bool IsStored() const { return stored != nullptr; }
    int Width() const;
    int Height() const;
    int LayerCount() const;

    // The dot values of dots [x0, x0 + n) of row y of a layer (inside the job): a pointer into
    // the decoded layer, or pScratch (n bytes) filled from the file.
    const std::uint8_t* Row(int nLayer, int y, int x0, int n, std::uint8_t* pScratch) const {
        if (!stored) return layers[static_cast<std::size_t>(nLayer)].ptr<std::uint8_t>(y) + x0;
        stored->ReadDots(nLayer, y, x0, n, pScratch);
        return pScratch;
    }
    // The dot values at the columns pCols[0, n) (ascending, inside the job) of row y into pOut.
    void Sample(int nLayer, int y, const int* pCols, int n, std::uint8_t* pOut) const;
    // The dot value of one dot.
    std::uint8_t Dot(int nLayer, int x, int y) const;

    // The dot value the reader gives a full dot at this depth: 255, or 240 at 4 bits.
    unsigned FullValue() const {
        return DotCodes::ReadBackValue(nColorBit, DotCodes::MaxCode(nColorBit));
    }
    unsigned MaxCode() const { return DotCodes::MaxCode(nColorBit); }

    // Empty when the layers can be walked safely: 1..8 layers of one size, 8-bit single channel,
    // at a supported depth; otherwise a message saying what is wrong.
    std::string Problem() const;
};
