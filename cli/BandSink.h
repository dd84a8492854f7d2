#pragma once
// What `render` does with each decoded band for one image it writes: one small sink for each way
// of making the image (a layer or the composite, at full size or reduced, the reduced composite
// of one bit a dot from the stored bits), each handing its rows to the image's ImageRows.
#include "cli/ImageRows.h"
#include "prn/PrnBand.h"
#include "prn/PrnHeader.h"
#include "reduce/PreviewSize.h"

#include <array>
#include <cstdint>
#include <memory>

class ProofTransform;
class SpotInks;

// The layers holding cyan, magenta, yellow and black.
using InkLayers = std::array<std::uint32_t, 4>;

class BandSink {
public:
    virtual ~BandSink() = default;

    // Adds the band's rows; the rows of the image they complete go out. Throws CFileException
    // when the image's file cannot be written.
    virtual void Add(const PrnBand& band) = 0;

    // Layer nLayer of the job of header h, as an image of `size` (the job's, or smaller).
    static std::unique_ptr<BandSink> ForLayer(const PrnHeader& h, std::uint32_t nLayer,
                                              PreviewSize size, ImageRows& out);
    // The composite of the ink layers; bPacked when the bands of a reduced composite of one bit a
    // dot come as stored (decoded bands are still taken).
    static std::unique_ptr<BandSink> ForComposite(const PrnHeader& h, const InkLayers& inks,
                                                  PreviewSize size, bool bPacked, ImageRows& out);
    // The composite proofed through an output profile (see ProofSinks.cpp); bPacked as above.
    static std::unique_ptr<BandSink> ForProof(const PrnHeader& h, const InkLayers& inks,
                                              PreviewSize size, bool bPacked,
                                              const ProofTransform& proof, const SpotInks& spots,
                                              ImageRows& out);
};
