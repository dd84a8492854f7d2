#pragma once
// Figures for a rectangle of the job: its size, each layer's mean ink and share of inked dots,
// and the total ink (the sum of the layers' ink %, each dot's total taken over a sampling window
// clipped at the job's edges): its maximum and the share of dots above a limit. Exact: 64-bit
// counters, limits compared in integers. SelectionAccumulator computes them from rows fed a band
// at a time; MeasureSelection feeds it whole decoded layers.
#include "inspect/BuildControl.h"
#include "inspect/InspectedJob.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct DotRect {
    int nX = 0;
    int nY = 0;
    int nWidth = 0;
    int nHeight = 0;
};

struct LayerStats {
    std::uint64_t nCodeSum = 0;   // stored codes added up
    std::uint64_t nInkedDots = 0; // dots with a code above 0
    double dMeanInkPercent = 0;
    double dInkedPercent = 0;
};

struct TotalInkStats {
    double dMaxPercent = 0;
    std::uint64_t nAboveDots = 0;
    double dAbovePercent = 0;
};

struct SelectionStats {
    DotRect rect; // clipped to the job
    std::uint64_t nDots = 0;
    std::optional<double> dWidthMm, dHeightMm;
    int nWindow = 1;
    int nLimitPercent = 300;
    std::vector<LayerStats> layers;
    TotalInkStats total; // over every layer
    // Over layers 0-3, for jobs of more than four layers.
    std::optional<TotalInkStats> firstFour;
};

// The figures for `rect` (clipped to the job) with a window of nWindow dots (odd, 1..101) and a
// total-ink limit in percent. Nothing, with a message in *psError, when the rectangle misses the
// job, the limit is not positive or the layers are unusable. Layers hold the reader's dot values.
// A job read from its file is measured in one pass over its rows down to the rectangle's end,
// band by band, as `tintarium-cli info --region` reads it; the control may stop it (nothing, no
// message) and hears of its progress.
std::optional<SelectionStats> MeasureSelection(const InspectedJob& job, DotRect rect, int nWindow,
                                               int nLimitPercent, std::string* psError = nullptr,
                                               const BuildControl& control = {});
