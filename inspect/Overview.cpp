/*
 * Plans and builds the overview levels and the memory checks around them. OverviewPlan::For and
 * ForStored pick the first ink and light levels by weighing texel counts against a budget, and Of
 * chooses between them by whether the job is read from its file. Decoded jobs are built by feeding
 * each layer's rows, then each shaded row, into a LevelAccumulator. Jobs read from their file go
 * through BuildStoredLevels, whose ink and light results are adopted. FitStoredInspector sizes the
 * tile cache first and hands what remains, less a margin, to ForStored as its room.
 */
#include "inspect/Overview.h"

#include "inspect/LevelAccumulator.h"
#include "inspect/StoredLevels.h"
#include "platform/MemoryBudget.h"
#include "platform/base/CheckedSize.h"
#include "prn/PrnReadMemory.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Finds the smallest k at which both dimensions reduce to one texel, but never less than 1. For 5
// x 3 dots, level 2 is 2 x 1 and level 3 is 1 x 1, so 3; a 1 x 1 job still gets level 1.
int LevelCountOf(int nWidth, int nHeight) {
    int k = 0;
    while (LevelSize(nWidth, k) > 1 || LevelSize(nHeight, k) > 1)
        ++k;
    return std::max(k, 1);
}

// Texels in levels k..nLevels of one layer.
std::uint64_t TexelsFrom(int nWidth, int nHeight, int k, int nLevels) {
    std::uint64_t n = 0;
    // Levels are one byte per texel and channel, so this is also the byte count of one channel's
    // levels.
    for (; k <= nLevels; ++k)
        n += static_cast<std::uint64_t>(LevelSize(nWidth, k)) *
             static_cast<std::uint64_t>(LevelSize(nHeight, k));
    return n;
}

// Rows between progress reports and cancellation checks.
constexpr int kRowsPerCheck = 64;

} // namespace

OverviewPlan OverviewPlan::For(int nWidth, int nHeight, int nLayers) {
    OverviewPlan plan;
    if (nWidth <= 0 || nHeight <= 0 || nLayers <= 0) return plan;
    plan.nLevels = LevelCountOf(nWidth, nHeight);
    // The layers take one byte per dot each; for 1000 x 1000 dots and 2 layers the budget is 0.6 x
    // 2 x 10^6 = 1.2 million bytes.
    const std::uint64_t nBudget =
        static_cast<std::uint64_t>(kOverviewBudget * static_cast<double>(nLayers) *
                                   static_cast<double>(nWidth) * static_cast<double>(nHeight));
    const std::uint64_t nInk =
        static_cast<std::uint64_t>(nLayers) * TexelsFrom(nWidth, nHeight, 1, plan.nLevels);
    // Ink levels from 1 are all or nothing: when they exceed the budget the plan stays empty, and
    // light is never considered.
    if (nInk > nBudget) return plan;
    plan.bInk = true;
    plan.nInkFirstLevel = 1;
    plan.nInkBytes = nInk;
    if (nLayers == 1) return plan;
    // With 4 or more layers, light tries level 1 and then level 2; with 2 or 3 layers, only level
    // 2. If neither fits beside the ink, nLightFirstLevel stays 0.
    for (int nFirst = nLayers >= 4 ? 1 : 2; nFirst <= 2; ++nFirst) {
        // Three channels, B, G and R.
        const std::uint64_t nLight = 3 * TexelsFrom(nWidth, nHeight, nFirst, plan.nLevels);
        if (nInk + nLight <= nBudget) {
            plan.nLightFirstLevel = nFirst;
            plan.nLightBytes = nLight;
            break;
        }
    }
    return plan;
}

OverviewPlan OverviewPlan::ForStored(int nWidth, int nHeight, int nLayers, unsigned nColorBit,
                                     std::uint64_t nRoom) {
    OverviewPlan plan;
    if (nWidth <= 0 || nHeight <= 0 || nLayers <= 0) return plan;
    plan.nLevels = LevelCountOf(nWidth, nHeight);
    // Counted dot by dot, a one-bit job of more than this many dots a layer would take longer
    // than its levels of 8 x 8 dots take from the stored bytes.
    constexpr std::uint64_t kCountedDots = std::uint64_t{256} << 20;
    // Only one-bit jobs of more than 256 Mi dots a layer start at kStoredBitsLevel; the others may
    // start at level 1.
    const bool bBits =
        nColorBit == 1 &&
        static_cast<std::uint64_t>(nWidth) * static_cast<std::uint64_t>(nHeight) > kCountedDots;
    // Walks from the finest allowed level to coarser ones until ink and light fit within both
    // nRoom and kStoredOverviewBytes.
    for (int k = bBits ? std::min(kStoredBitsLevel, plan.nLevels) : 1; k <= plan.nLevels; ++k) {
        const std::uint64_t nInk =
            static_cast<std::uint64_t>(nLayers) * TexelsFrom(nWidth, nHeight, k, plan.nLevels);
        // Light from the same level as the ink, so that one count of the stored bits makes both.
        const int nLight = nLayers == 1 ? 0 : k;
        const std::uint64_t nLightBytes =
            nLight == 0 ? 0 : 3 * TexelsFrom(nWidth, nHeight, nLight, plan.nLevels);
        if (nInk + nLightBytes > std::min(nRoom, kStoredOverviewBytes)) {
            // At the coarsest level the fixed cap is waived and only nRoom must hold. If even that
            // fails, bInk stays false, which FitStoredInspector turns into a refusal.
            if (k < plan.nLevels) continue;
            if (nInk + nLightBytes > nRoom) break; // not even the coarsest
        }
        plan.bInk = true;
        plan.nInkFirstLevel = k;
        plan.nInkBytes = nInk;
        plan.nLightFirstLevel = nLight;
        plan.nLightBytes = nLightBytes;
        break;
    }
    return plan;
}

OverviewPlan OverviewPlan::Of(const InspectedJob& job) {
    if (job.IsStored())
        return ForStored(job.Width(), job.Height(), job.LayerCount(), job.nColorBit,
                         job.nOverviewRoom);
    return For(job.Width(), job.Height(), job.LayerCount());
}

std::uint64_t StoredPassBytes(int nWidth, int nLayers) {
    // 64-bit sums of every level for each channel (the layers' and the light's three), and the
    // bit counts of up to 23 subsets (each layer, and those of four plates' light) over a band.
    const std::uint64_t nPerDot = 8 * (static_cast<std::uint64_t>(nLayers) + 3) + 64 * 23;
    // A negative width counts as zero. Overflow in either step saturates to UINT64_MAX, so a huge
    // width reads as not fitting rather than wrapping to a small number.
    return CheckedAdd(kStoredPassBytes,
                      CheckedMul(nPerDot, static_cast<std::uint64_t>(std::max(nWidth, 0)))
                          .value_or(UINT64_MAX))
        .value_or(UINT64_MAX);
}

std::uint64_t StoredInspectorBytes(const InspectedJob& job) {
    // Only jobs read from their file cost anything here; decoded jobs give 0.
    if (!job.stored) return 0;
    const std::uint64_t nAdded = OverviewPlan::Of(job).Bytes() + job.stored->CacheBytes() +
                                 StoredPassBytes(job.Width(), job.LayerCount());
    return CheckedAdd(nAdded, kInspectorScreenBytes).value_or(UINT64_MAX);
}

StoredFit FitStoredInspector(const StoredRaster& raster) {
    StoredFit fit;
    const std::optional<std::uint64_t> nAvailable = AvailableMemory();
    // When nothing limits memory, the default fit stands: the default cache, unlimited room and no
    // refusal.
    if (!nAvailable) return fit;
    constexpr std::uint64_t kMinCache = std::uint64_t{16} << 20;
    // The cache is an eighth of the available memory, clamped: 1 GiB available gives 128 MiB,
    // unless that exceeds StoredRaster::kDefaultCacheBytes.
    fit.nCacheBytes = std::clamp(*nAvailable / 8, kMinCache, StoredRaster::kDefaultCacheBytes);
    // The reader's margin: 16 MiB and a 64th of what is counted.
    const std::uint64_t nFixed = CheckedAdd(fit.nCacheBytes + kInspectorScreenBytes,
                                            StoredPassBytes(raster.Width(), raster.LayerCount()))
                                     .value_or(UINT64_MAX);
    const std::uint64_t nMargin = (std::uint64_t{16} << 20) + *nAvailable / 64;
    const std::uint64_t nNeeded = CheckedAdd(nFixed, nMargin).value_or(UINT64_MAX);
    // Room may fall to zero. Every level has at least one texel, so ForStored then plans nothing
    // and the job is refused.
    const std::uint64_t nRoom = *nAvailable > nNeeded ? *nAvailable - nNeeded : 0;
    const OverviewPlan plan = OverviewPlan::ForStored(
        raster.Width(), raster.Height(), raster.LayerCount(), raster.ColorBit(), nRoom);
    if (plan.bInk) {
        fit.nOverviewRoom = nRoom;
        return fit;
    }
    // Not even the coarsest levels (a few bytes) fit beside the cache and the screen buffers:
    // refused with what the least of them needs.
    fit.sRefusal = NotEnoughMemoryMessage(nNeeded, *nAvailable);
    return fit;
}

std::optional<InspectedJob> FitStoredJob(const std::shared_ptr<StoredRaster>& raster,
                                         std::string& sRefusal) {
    const StoredFit fit = FitStoredInspector(*raster);
    if (!fit.sRefusal.empty()) {
        sRefusal = fit.sRefusal;
        return std::nullopt;
    }
    // The raster is shared, so every holder of it sees the new cache size from here on.
    raster->SetCacheBytes(fit.nCacheBytes);
    // The room travels in the job as nOverviewRoom, where OverviewPlan::Of reads it back, so later
    // plans match this one.
    return InspectedJob::FromFile(raster, fit.nOverviewRoom);
}

std::uint64_t OverviewBytes(int nWidth, int nHeight, int nLayers) {
    return OverviewPlan::For(nWidth, nHeight, nLayers).Bytes();
}

std::uint64_t InspectorAddedBytes(int nWidth, int nHeight, int nLayers) {
    return CheckedAdd(OverviewBytes(nWidth, nHeight, nLayers), kInspectorScreenBytes)
        .value_or(std::numeric_limits<std::uint64_t>::max());
}

std::string InspectorMemoryRefusal(int nWidth, int nHeight, int nLayers,
                                   std::uint64_t nFreedBytes) {
    const std::optional<std::uint64_t> nAvailable = AvailableMemory();
    // Nothing limits memory, so there is no refusal.
    if (!nAvailable) return {};
    const std::uint64_t nNeeded = InspectorAddedBytes(nWidth, nHeight, nLayers);
    // The freed bytes are counted as available, with the sum saturating rather than wrapping.
    const std::uint64_t nRoom =
        CheckedAdd(*nAvailable, nFreedBytes).value_or(std::numeric_limits<std::uint64_t>::max());
    if (nNeeded <= nRoom) return {};
    return NotEnoughMemoryMessage(nNeeded, nRoom);
}

std::optional<InkLevels> InkLevels::Build(const InspectedJob& job, const BuildControl& control) {
    if (!job.Problem().empty()) return std::nullopt;
    const OverviewPlan plan = OverviewPlan::Of(job);
    if (!plan.bInk) return std::nullopt;
    InkLevels levels;
    levels.m_nLevels = plan.nLevels;
    levels.m_nFirst = plan.nInkFirstLevel;
    if (job.IsStored()) {
        std::optional<StoredOverview> built =
            BuildStoredLevels(*job.stored, plan, true, nullptr, control);
        if (!built || !built->ink) return std::nullopt;
        levels.m_levels = std::move(*built->ink);
        return levels;
    }
    const int nRows = job.Height();
    const double dWork = static_cast<double>(nRows) * job.LayerCount();
    for (int l = 0; l < job.LayerCount(); ++l) {
        // One single-channel accumulator per layer, keeping every level from 1.
        LevelAccumulator acc(job.Width(), nRows, 1, plan.nLevels, 1);
        const cv::Mat& layer = job.layers[static_cast<std::size_t>(l)];
        for (int y = 0; y < nRows; ++y) {
            // Every 64 rows, checks for cancellation and reports progress as a fraction of all
            // layers' rows; layer 1 of 2 at row 0 of 1000 reports (1000 + 0) / 2000 = 0.5.
            if (y % kRowsPerCheck == 0) {
                if (control.Cancelled()) return std::nullopt;
                if (control.progress) control.progress((l * double(nRows) + y) / dWork);
            }
            acc.AddRow(layer.ptr<std::uint8_t>(y));
        }
        levels.m_levels.push_back(acc.Take());
    }
    if (control.progress) control.progress(1.0);
    return levels;
}

std::optional<LightLevels> LightLevels::Build(const InspectedJob& job, const DotShader& shader,
                                              const BuildControl& control) {
    if (!job.Problem().empty()) return std::nullopt;
    const OverviewPlan plan = OverviewPlan::Of(job);
    // A plan with ink but no light, such as one layer or light that did not fit, gives nothing.
    if (plan.nLightFirstLevel == 0) return std::nullopt;
    if (job.IsStored()) {
        std::optional<StoredOverview> built =
            BuildStoredLevels(*job.stored, plan, false, &shader, control);
        if (!built || !built->light) return std::nullopt;
        return Adopt(plan.nLightFirstLevel, std::move(*built->light), shader.Key());
    }
    const int nCols = job.Width();
    const int nRows = job.Height();
    LevelAccumulator acc(nCols, nRows, 3, plan.nLevels, plan.nLightFirstLevel);
    std::vector<std::uint32_t> shaded(static_cast<std::size_t>(nCols));
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(nCols) * 3);
    for (int y = 0; y < nRows; ++y) {
        if (y % kRowsPerCheck == 0) {
            if (control.Cancelled()) return std::nullopt;
            // One pass over the rows covers all three channels, so progress is by rows alone.
            if (control.progress) control.progress(static_cast<double>(y) / nRows);
        }
        // Shaded pixels carry blue in the low byte, then green and red; they are unpacked into the
        // interleaved B, G, R bytes that a three-channel AddRow takes.
        shader.ShadeRow(job, y, 0, nCols, shaded.data());
        for (int x = 0; x < nCols; ++x) {
            const std::uint32_t p = shaded[static_cast<std::size_t>(x)];
            bgr[static_cast<std::size_t>(x) * 3] = static_cast<std::uint8_t>(p);
            bgr[static_cast<std::size_t>(x) * 3 + 1] = static_cast<std::uint8_t>(p >> 8);
            bgr[static_cast<std::size_t>(x) * 3 + 2] = static_cast<std::uint8_t>(p >> 16);
        }
        acc.AddRow(bgr.data());
    }
    LightLevels levels;
    levels.m_nFirst = plan.nLightFirstLevel;
    levels.m_levels = acc.Take();
    levels.m_sKey = shader.Key();
    if (control.progress) control.progress(1.0);
    return levels;
}

InkLevels InkLevels::Adopt(int nFirst, int nLevels, std::vector<std::vector<cv::Mat>> levels) {
    InkLevels ink;
    ink.m_nFirst = nFirst;
    ink.m_nLevels = nLevels;
    ink.m_levels = std::move(levels);
    return ink;
}

LightLevels LightLevels::Adopt(int nFirst, std::vector<cv::Mat> levels, std::string sKey) {
    LightLevels light;
    light.m_nFirst = nFirst;
    light.m_levels = std::move(levels);
    light.m_sKey = std::move(sKey);
    return light;
}

OverviewLevels BuildOverview(const InspectedJob& job, const DotShader& shader,
                             const BuildControl& control) {
    OverviewLevels levels;
    if (!job.IsStored()) {
        levels.ink = InkLevels::Build(job, control);
        // Once cancelled, the light pass is not started, so a cancelled ink build does not lead
        // into a second long pass.
        if (!control.Cancelled()) levels.light = LightLevels::Build(job, shader, control);
        return levels;
    }
    // A stored job's problem is checked once here; the decoded path checks it inside each Build.
    if (!job.Problem().empty()) return levels;
    const OverviewPlan plan = OverviewPlan::Of(job);
    std::optional<StoredOverview> built =
        BuildStoredLevels(*job.stored, plan, true, &shader, control);
    if (!built) return levels;
    if (built->ink)
        levels.ink = InkLevels::Adopt(plan.nInkFirstLevel, plan.nLevels, std::move(*built->ink));
    if (built->light)
        levels.light =
            LightLevels::Adopt(plan.nLightFirstLevel, std::move(*built->light), shader.Key());
    return levels;
}
