#include "inspect/Overview.h"

#include "inspect/LevelAccumulator.h"
#include "platform/MemoryBudget.h"
#include "platform/base/CheckedSize.h"
#include "prn/PrnReadMemory.h"

#include <algorithm>
#include <limits>

namespace {

int LevelCountOf(int nWidth, int nHeight) {
    int k = 0;
    while (LevelSize(nWidth, k) > 1 || LevelSize(nHeight, k) > 1)
        ++k;
    return std::max(k, 1);
}

// Texels in levels k..nLevels of one layer.
std::uint64_t TexelsFrom(int nWidth, int nHeight, int k, int nLevels) {
    std::uint64_t n = 0;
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
    const std::uint64_t nBudget =
        static_cast<std::uint64_t>(kOverviewBudget * static_cast<double>(nLayers) *
                                   static_cast<double>(nWidth) * static_cast<double>(nHeight));
    const std::uint64_t nInk =
        static_cast<std::uint64_t>(nLayers) * TexelsFrom(nWidth, nHeight, 1, plan.nLevels);
    if (nInk > nBudget) return plan;
    plan.bInk = true;
    plan.nInkBytes = nInk;
    if (nLayers == 1) return plan;
    for (int nFirst = nLayers >= 4 ? 1 : 2; nFirst <= 2; ++nFirst) {
        const std::uint64_t nLight = 3 * TexelsFrom(nWidth, nHeight, nFirst, plan.nLevels);
        if (nInk + nLight <= nBudget) {
            plan.nLightFirstLevel = nFirst;
            plan.nLightBytes = nLight;
            break;
        }
    }
    return plan;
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
    if (!nAvailable) return {};
    const std::uint64_t nNeeded = InspectorAddedBytes(nWidth, nHeight, nLayers);
    const std::uint64_t nRoom =
        CheckedAdd(*nAvailable, nFreedBytes).value_or(std::numeric_limits<std::uint64_t>::max());
    if (nNeeded <= nRoom) return {};
    return NotEnoughMemoryMessage(nNeeded, nRoom);
}

std::optional<InkLevels> InkLevels::Build(const InspectedJob& job, const BuildControl& control) {
    if (!job.Problem().empty()) return std::nullopt;
    const OverviewPlan plan = OverviewPlan::For(job.Width(), job.Height(), job.LayerCount());
    if (!plan.bInk) return std::nullopt;
    InkLevels levels;
    levels.m_nLevels = plan.nLevels;
    const int nRows = job.Height();
    const double dWork = static_cast<double>(nRows) * job.LayerCount();
    for (int l = 0; l < job.LayerCount(); ++l) {
        LevelAccumulator acc(job.Width(), nRows, 1, plan.nLevels, 1);
        const cv::Mat& layer = job.layers[static_cast<std::size_t>(l)];
        for (int y = 0; y < nRows; ++y) {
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
    const OverviewPlan plan = OverviewPlan::For(job.Width(), job.Height(), job.LayerCount());
    if (plan.nLightFirstLevel == 0) return std::nullopt;
    const int nCols = job.Width();
    const int nRows = job.Height();
    LevelAccumulator acc(nCols, nRows, 3, plan.nLevels, plan.nLightFirstLevel);
    std::vector<std::uint32_t> shaded(static_cast<std::size_t>(nCols));
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(nCols) * 3);
    for (int y = 0; y < nRows; ++y) {
        if (y % kRowsPerCheck == 0) {
            if (control.Cancelled()) return std::nullopt;
            if (control.progress) control.progress(static_cast<double>(y) / nRows);
        }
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
