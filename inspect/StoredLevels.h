#pragma once
// The overview levels of a job read from its file, built in one pass over the file without
// decoding it into memory. At one bit a dot, with levels from 8 x 8 dots on, each level-3 texel
// is counted from the stored bytes: per byte of every row, the set bits of each plate (the ink
// levels) and of each combination of plates whose light needs it (the light levels: the light
// of a texel is the sum, over the combinations of inked plates, of how many dots have exactly
// that combination times its light, which the counts of dots inked in every plate of each subset
// give by inclusion and exclusion). Otherwise the rows are decoded a band at a time and summed.
// Either way the sums are exact, so the levels equal those built from the decoded layers.
#include "inspect/BuildControl.h"
#include "inspect/DotShader.h"
#include "inspect/Overview.h"
#include "prn/StoredRaster.h"

#include <opencv2/core.hpp>

#include <optional>
#include <vector>

// What one pass over the file built.
struct StoredOverview {
    // Per layer, the ink levels plan.nInkFirstLevel..plan.nLevels.
    std::optional<std::vector<std::vector<cv::Mat>>> ink;
    // The light levels plan.nLightFirstLevel..plan.nLevels as the shader colours the dots.
    std::optional<std::vector<cv::Mat>> light;
};

// Builds, in one pass over the file, the ink levels when bInk and the light levels when pShader
// is given (and the plan has them), the two side by side on two threads; nothing when cancelled,
// when there is nothing to build, or when the file can no longer be read whole.
std::optional<StoredOverview> BuildStoredLevels(const StoredRaster& raster,
                                                const OverviewPlan& plan, bool bInk,
                                                const DotShader* pShader,
                                                const BuildControl& control);
