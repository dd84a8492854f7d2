/*
 * Measures a rectangle by planning a SelectionAccumulator and feeding it rows: a job stored in its
 * file is read band by band in one pass until the accumulator is complete, with cancelling and
 * progress, while a decoded job hands over its whole layers as a single band starting at the
 * accumulator's first row.
 */
#include "inspect/SelectionStats.h"

#include "inspect/SelectionAccumulator.h"
#include "prn/PrnBandReader.h"

namespace {

// Feeds the accumulator the bands of one pass over the file, from the top to its last row.
bool FeedFromFile(const StoredRaster& raster, SelectionAccumulator& accumulator,
                  const BuildControl& control, std::string* psError) {
    PrnBandReader reader;
    const auto fail = [&](const char* pszWhy) {
        // A null refusal falls back to the generic message.
        if (psError) *psError = pszWhy ? pszWhy : "the file cannot be read";
        return false;
    };
    try {
        if (!raster.OpenBandReader(reader)) return fail(reader.GetRefusal());
        PrnBand band;
        const double dEnd = accumulator.EndRow();
        // The pass ends as soon as the last row wanted is in, so rows below it are never read.
        while (!accumulator.Complete() && reader.Next(band)) {
            // Cancelling returns false with no message, which MeasureSelection passes on as
            // nothing.
            if (control.Cancelled()) return false;
            accumulator.AddRows(static_cast<std::int64_t>(band.nFirstRow), band.nRows,
                                band.rows.data(), band.strides.data());
            // Progress is the band's end over the last row wanted: a band ending at row 64 of 256
            // reports 0.25.
            control.Report(static_cast<double>(band.nFirstRow + band.nRows) / dEnd);
        }
    } catch (const CFileException&) {
        return fail("the file cannot be read");
    }
    // Running out of bands before every row came in is a failure, with the reader's refusal when
    // it gives one.
    if (!accumulator.Complete()) return fail(reader.GetRefusal());
    return true;
}

} // namespace

std::optional<SelectionStats> MeasureSelection(const InspectedJob& job, DotRect rect, int nWindow,
                                               int nLimitPercent, std::string* psError,
                                               const BuildControl& control) {
    if (const std::string sProblem = job.Problem(); !sProblem.empty()) {
        if (psError) *psError = sProblem;
        return std::nullopt;
    }
    const JobShape shape{job.Width(),   job.Height(), job.LayerCount(),
                         job.nColorBit, job.nDpiX,    job.nDpiY};
    std::optional<SelectionAccumulator> accumulator =
        SelectionAccumulator::Plan(shape, rect, nWindow, nLimitPercent, psError);
    if (!accumulator) return std::nullopt;
    if (job.IsStored()) {
        if (!FeedFromFile(*job.stored, *accumulator, control, psError)) return std::nullopt;
        return accumulator->Result();
    }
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
