/*
 * Works out whether two stored jobs can be opened side by side for comparison. FitComparison
 * splits the memory left after the fixed costs between a difference plan and each job's overview
 * levels. OpenComparedJobs opens both files, applies the fit's cache size and builds the jobs,
 * turning any refusal into sError.
 */
#include "inspect/ComparisonFit.h"

#include "inspect/Overview.h"
#include "platform/CFileException.h"
#include "platform/MemoryBudget.h"
#include "platform/base/CheckedSize.h"
#include "prn/PrnMessages.h"
#include "prn/PrnReadMemory.h"

#include <algorithm>
#include <optional>

std::uint64_t ComparisonPassBytes(int nWidth, int nPlates) {
    constexpr std::uint64_t kReaders = std::uint64_t{48} << 20;
    // The bytes per dot of the wider row, plus 48 MiB for the readers. 10000 dots and 4 plates
    // give 20 x 10000 = 200000 bytes over the 48 MiB; negative sizes count as 0, and an overflow
    // saturates.
    const std::uint64_t nPerDot = static_cast<std::uint64_t>(std::max(nPlates, 0)) + 16;
    return CheckedAdd(kReaders, CheckedMul(nPerDot, static_cast<std::uint64_t>(std::max(nWidth, 0)))
                                    .value_or(UINT64_MAX))
        .value_or(UINT64_MAX);
}

ComparisonFit FitComparison(const StoredRaster& a, const StoredRaster& b,
                            std::uint64_t nFreedBytes) {
    ComparisonFit fit;
    const int nWidth = std::max(a.Width(), b.Width());
    const int nHeight = std::max(a.Height(), b.Height());
    const int nPlates = std::min(std::max(a.LayerCount(), b.LayerCount()), 8);
    std::optional<std::uint64_t> nAvailable = AvailableMemory();
    // Memory the caller will free counts as available. When nothing can be measured, nRoom stays
    // unbounded and the cache size is left as fit starts with it.
    if (nAvailable) nAvailable = CheckedAdd(*nAvailable, nFreedBytes).value_or(UINT64_MAX);
    constexpr std::uint64_t kMinCache = std::uint64_t{16} << 20;
    std::uint64_t nRoom = UINT64_MAX, nNeeded = 0;
    if (nAvailable) {
        // The cache is a sixteenth of the memory, at least 16 MiB and at most the size fit starts
        // with. With 8 GiB available that is 512 MiB before the upper bound.
        fit.nCacheBytes = std::clamp(*nAvailable / 16, kMinCache, fit.nCacheBytes);
        // Both jobs' level passes and the comparison run at once; the reader's margin besides.
        for (const std::uint64_t nPart :
             {2 * fit.nCacheBytes, kInspectorScreenBytes,
              StoredPassBytes(a.Width(), a.LayerCount()),
              StoredPassBytes(b.Width(), b.LayerCount()), ComparisonPassBytes(nWidth, nPlates),
              (std::uint64_t{16} << 20) + *nAvailable / 64})
            nNeeded = CheckedAdd(nNeeded, nPart).value_or(UINT64_MAX);
        nRoom = *nAvailable > nNeeded ? *nAvailable - nNeeded : 0;
    }
    const std::uint64_t nShared = std::min(nRoom, kStoredOverviewBytes);
    fit.difference = DifferenceLevels::PlanFor(nWidth, nHeight, nPlates,
                                               std::min(nShared / 4, kDifferenceBytes));
    if (!fit.difference.Fits())
        fit.difference = DifferenceLevels::PlanFor(nWidth, nHeight, nPlates, nRoom);
    const std::uint64_t nLeft = nRoom - std::min(nRoom, fit.difference.nBytes);
    // Each job gets half of what the difference left, within the shared cap. The subtraction stops
    // at 0 when the difference took everything.
    const std::uint64_t nEach = std::min(nShared, nLeft) / 2;
    // Each job's levels the finest within its half; the coarsest where even they do not fit
    // there but fit in what is left.
    const auto roomFor = [&](const StoredRaster& r) -> std::optional<std::uint64_t> {
        if (OverviewPlan::ForStored(r.Width(), r.Height(), r.LayerCount(), r.ColorBit(), nEach)
                .bInk)
            return nEach;
        return std::nullopt;
    };
    const std::optional<std::uint64_t> nRoomA = roomFor(a), nRoomB = roomFor(b);
    if (!fit.difference.Fits() || !nRoomA || !nRoomB) {
        // A single message covers any part not fitting and gives the total that the fixed parts
        // need.
        fit.sRefusal = NotEnoughMemoryMessage(nNeeded, nAvailable.value_or(0));
        return fit;
    }
    fit.nOverviewRoomA = *nRoomA;
    fit.nOverviewRoomB = *nRoomB;
    return fit;
}

std::optional<ComparedJobs> OpenComparedJobs(const std::string& sPathA, const std::string& sPathB,
                                             std::uint64_t nFreedBytes, std::string& sError) {
    const auto open = [&sError](const std::string& sPath) -> std::shared_ptr<StoredRaster> {
        std::shared_ptr<StoredRaster> raster;
        const char* pszRefusal = nullptr;
        try {
            raster = StoredRaster::Open(CString(sPath.c_str()), pszRefusal);
        } catch (const CFileException&) {
            // An exception while opening is reported as a file too short. A null raster with no
            // refusal text is reported as too many layers.
            pszRefusal = PrnMessage::kFileTooShort;
        }
        if (!raster) sError = sPath + ": " + (pszRefusal ? pszRefusal : PrnMessage::kTooManyLayers);
        return raster;
    };
    const std::shared_ptr<StoredRaster> a = open(sPathA);
    if (!a) return std::nullopt;
    const std::shared_ptr<StoredRaster> b = open(sPathB);
    if (!b) return std::nullopt;
    const ComparisonFit fit = FitComparison(*a, *b, nFreedBytes);
    if (!fit.sRefusal.empty()) {
        sError = fit.sRefusal;
        return std::nullopt;
    }
    // The cache size is set on both rasters before the jobs are made from them.
    a->SetCacheBytes(fit.nCacheBytes);
    b->SetCacheBytes(fit.nCacheBytes);
    ComparedJobs jobs{InspectedJob::FromFile(a, fit.nOverviewRoomA),
                      InspectedJob::FromFile(b, fit.nOverviewRoomB), fit.difference};
    for (const InspectedJob* pJob : {&jobs.a, &jobs.b}) {
        const std::string sProblem = pJob->Problem();
        if (!sProblem.empty()) {
            // The problem is prefixed with the path of whichever job has it.
            sError = (pJob == &jobs.a ? sPathA : sPathB) + ": " + sProblem;
            return std::nullopt;
        }
    }
    return jobs;
}
