#include "inspect/InspectedJob.h"

std::string InspectedJob::Problem() const {
    if (layers.empty() || layers.size() > 8) return "the job must have between 1 and 8 layers";
    if (!DotCodes::IsSupportedDepth(nColorBit))
        return "the depth must be 1, 2, 4 or 8 bits per dot";
    for (const cv::Mat& layer : layers) {
        if (layer.dims != 2 || layer.type() != CV_8UC1)
            return "every layer must be an 8-bit single-channel image";
        if (layer.size() != layers[0].size()) return "every layer must have the same size";
    }
    if (layers[0].empty()) return "the layers are empty";
    return {};
}
