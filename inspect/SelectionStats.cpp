#include "inspect/SelectionStats.h"

#include "inspect/SelectionAccumulator.h"

std::optional<SelectionStats> MeasureSelection(const InspectedJob& job, DotRect rect, int nWindow,
                                               int nLimitPercent, std::string* psError) {
    if (const std::string sProblem = job.Problem(); !sProblem.empty()) {
        if (psError) *psError = sProblem;
        return std::nullopt;
    }
    const JobShape shape{job.Width(),   job.Height(), job.LayerCount(),
                         job.nColorBit, job.nDpiX,    job.nDpiY};
    std::optional<SelectionAccumulator> accumulator =
        SelectionAccumulator::Plan(shape, rect, nWindow, nLimitPercent, psError);
    if (!accumulator) return std::nullopt;
    // The decoded layers are one band of every row the figures read.
    const int y = accumulator->FirstRow();
    std::vector<const std::uint8_t*> rows;
    std::vector<std::size_t> strides;
    for (const cv::Mat& layer : job.layers) {
        rows.push_back(layer.ptr<std::uint8_t>(y));
        strides.push_back(layer.step[0]);
    }
    accumulator->AddRows(y, static_cast<std::size_t>(accumulator->EndRow() - y), rows.data(),
                         strides.data());
    return accumulator->Result();
}
