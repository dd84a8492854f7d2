// CPrnFile's conversions between ink layers and colour planes, done by color/.
#include "color/CmykToRgb.h"
#include "color/RgbToCmyk.h"
#include "prn/CPrnFile.h"

bool CPrnFile::CmykToRgb(const std::vector<cv::Mat>& layers, std::vector<cv::Mat>& planes) {
    return ConvertCmykToRgb(layers, planes);
}

bool CPrnFile::RgbToCmyk(const std::vector<cv::Mat>& planes, std::vector<cv::Mat>& layers) {
    return ConvertRgbToCmyk(planes, layers);
}
