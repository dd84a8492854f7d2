#pragma once
// How the inspector fits two jobs read from their files, shown side by side in one view and
// compared, into the memory the process can have. The two jobs' overview levels and the
// difference levels share what one job's levels may take (kStoredOverviewBytes), so that a
// comparison holds about what one job does: the difference levels take the finest level that
// fits in a quarter of it (at most kDifferenceBytes), and each job's levels the finest that fit
// in half of the rest. Each job's tile cache is half of what a job alone gets.
#include "inspect/DifferenceLevels.h"
#include "inspect/InspectedJob.h"
#include "prn/StoredRaster.h"

#include <cstdint>
#include <optional>
#include <string>

// The most the difference levels take.
constexpr std::uint64_t kDifferenceBytes = std::uint64_t{192} << 20;

// The regions of changed dots kept a plate, the largest.
constexpr std::size_t kKeptRegions = 1000;

// What the comparison pass holds: both files' band readers, a row of changes a plate and the
// comparison's runs across a row.
std::uint64_t ComparisonPassBytes(int nWidth, int nPlates);

struct ComparisonFit {
    std::uint64_t nCacheBytes = StoredRaster::kDefaultCacheBytes / 2; // each job's
    std::uint64_t nOverviewRoomA = UINT64_MAX;
    std::uint64_t nOverviewRoomB = UINT64_MAX;
    DifferenceLevels::Plan difference;
    // The memory check's refusal when not even the coarsest levels fit; empty otherwise.
    std::string sRefusal;
};

// The fit for A and B, counting nFreedBytes that the window gives back first (the job it showed).
ComparisonFit FitComparison(const StoredRaster& a, const StoredRaster& b,
                            std::uint64_t nFreedBytes = 0);

// Both jobs opened from their files and fitted for comparison: their tile caches and overview
// rooms set as FitComparison has them. On failure, nothing, with sError naming the file the
// reader refused and why, or the memory check's refusal.
struct ComparedJobs {
    InspectedJob a, b;
    DifferenceLevels::Plan difference;
};
std::optional<ComparedJobs> OpenComparedJobs(const std::string& sPathA, const std::string& sPathB,
                                             std::uint64_t nFreedBytes, std::string& sError);
