/*
 * Answers a job's size, layer count and dot values from the file when one is set, and from the
 * decoded layers otherwise. Problem tells whether the layers can be walked; Sample and Dot index
 * without bounds checks.
 */
#include "inspect/InspectedJob.h"

InspectedJob InspectedJob::FromFile(std::shared_ptr<const StoredRaster> raster,
                                    std::uint64_t nOverviewRoom) {
    InspectedJob job;
    // A null raster gives a job with neither layers nor file, which Problem reports as having no
    // layers.
    if (!raster) return job;
    job.nOverviewRoom = nOverviewRoom;
    // Read before the move below, which empties raster.
    job.nColorBit = raster->ColorBit();
    job.nDpiX = raster->Header().nDpiX;
    job.nDpiY = raster->Header().nDpiY;
    job.stored = std::move(raster);
    return job;
}

int InspectedJob::Width() const {
    if (stored) return stored->Width();
    // Without a file, the size is layers[0]'s, which Problem requires every layer to share.
    return layers.empty() ? 0 : layers[0].cols;
}

int InspectedJob::Height() const {
    if (stored) return stored->Height();
    return layers.empty() ? 0 : layers[0].rows;
}

int InspectedJob::LayerCount() const {
    if (stored) return stored->LayerCount();
    return static_cast<int>(layers.size());
}

void InspectedJob::Sample(int nLayer, int y, const int* pCols, int n, std::uint8_t* pOut) const {
    if (stored) {
        stored->SampleDots(nLayer, y, pCols, n, pOut);
        return;
    }
    // Each entry of pCols must lie inside the row.
    const std::uint8_t* pRow = layers[static_cast<std::size_t>(nLayer)].ptr<std::uint8_t>(y);
    for (int i = 0; i < n; ++i)
        pOut[i] = pRow[pCols[i]];
}

std::uint8_t InspectedJob::Dot(int nLayer, int x, int y) const {
    std::uint8_t nValue = 0;
    // For decoded layers Row returns a pointer into the layer and leaves nValue unused; for a file
    // it fills nValue.
    return *Row(nLayer, y, x, 1, &nValue);
}

std::string InspectedJob::Problem() const {
    if (stored) {
        // For a file, only the layer count, depth and size are checked; the 8-bit single-channel
        // rule applies to decoded layers only.
        if (stored->LayerCount() < 1 || stored->LayerCount() > 8)
            return "the job must have between 1 and 8 layers";
        if (!DotCodes::IsSupportedDepth(nColorBit))
            return "the depth must be 1, 2, 4 or 8 bits per dot";
        if (stored->Width() <= 0 || stored->Height() <= 0) return "the layers are empty";
        return {};
    }
    if (layers.empty() || layers.size() > 8) return "the job must have between 1 and 8 layers";
    if (!DotCodes::IsSupportedDepth(nColorBit))
        return "the depth must be 1, 2, 4 or 8 bits per dot";
    for (const cv::Mat& layer : layers) {
        if (layer.dims != 2 || layer.type() != CV_8UC1)
            return "every layer must be an 8-bit single-channel image";
        if (layer.size() != layers[0].size()) return "every layer must have the same size";
    }
    // Checked last: the sizes are already equal, so an empty layers[0] means every layer is empty.
    if (layers[0].empty()) return "the layers are empty";
    return {};
}
