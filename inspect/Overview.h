#pragma once
// The overview levels: reduced copies of the job for drawing it below one dot per pixel. Level k
// holds one texel per 2^k x 2^k dots (fewer at the right and bottom edges), each the rounded mean
// of the dots it covers, computed from exact sums of the dots (no rounding carried from level to
// level). Two kinds are kept:
//   - the ink levels: per layer, the mean dot value, from level 1 down to 1 x 1;
//   - the light levels: the mean light (B, G, R) of the dots as the current plates shade them,
//     which is what a halftone looks like from a distance. They depend on the plates and are
//     rebuilt when those change; meanwhile the ink levels give an approximation.
// Memory, with P(k) = the texels of levels k and below of one layer (about W x H / 3 / 4^(k-1)):
//   ink levels L x P(1); light levels 3 x P(1) with 4 or more layers, 3 x P(2) with 2 or 3, none
//   with 1 (one plate's light is linear in its ink, so its ink levels are exact). At most 60 % of
//   the layers' L x W x H bytes for jobs of 64 x 64 dots or more; the plan drops levels that would
//   exceed that on tiny jobs, which are then drawn straight from their layers.
#include "inspect/BuildControl.h"
#include "inspect/DotShader.h"
#include "inspect/InspectedJob.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Which levels a job of this size gets and what they cost.
struct OverviewPlan {
    int nLevels = 0;          // levels nInkFirstLevel..nLevels, the last 1 x 1
    bool bInk = false;        // ink levels for every layer
    int nInkFirstLevel = 0;   // first ink level: 1 for decoded jobs
    int nLightFirstLevel = 0; // first light level, 0 when there are none
    std::uint64_t nInkBytes = 0;
    std::uint64_t nLightBytes = 0;

    std::uint64_t Bytes() const { return nInkBytes + nLightBytes; }
    // A job whose layers are decoded: levels from 1 within kOverviewBudget of the layers.
    static OverviewPlan For(int nWidth, int nHeight, int nLayers);
    // A job read from its file at nColorBit bits a dot: the finest first level whose levels fit
    // in kStoredOverviewBytes (at one bit, on jobs too large to count dot by dot, at least the
    // level of 8 x 8 dots, which is counted from the stored bytes).
    // The levels take at most nRoom bytes as well; a job for which even the coarsest do not fit
    // gets none (bInk false).
    static OverviewPlan ForStored(int nWidth, int nHeight, int nLayers, unsigned nColorBit,
                                  std::uint64_t nRoom = UINT64_MAX);
    static OverviewPlan Of(const InspectedJob& job);
};

// The share of the layers' size the overview levels may take.
constexpr double kOverviewBudget = 0.6;

// The most the overview levels of a job read from its file may take: so that a B1 sheet at
// 2400 dpi (4 x 66142 x 94488 dots) keeps its levels from 8 x 8 dots within it.
constexpr std::uint64_t kStoredOverviewBytes = std::uint64_t{896} << 20;

// The first level counted from the stored bits of a one-bit job, whose texels are whole bytes.
constexpr int kStoredBitsLevel = 3;

// The bytes the overview levels will add to a job of these dimensions.
std::uint64_t OverviewBytes(int nWidth, int nHeight, int nLayers);

// The inspector's screen-sized buffers: its picture and the copy an export takes, 32-bit pixels
// of a view as large as a 4K screen.
constexpr std::uint64_t kInspectorScreenBytes = std::uint64_t{2} * 3840 * 2160 * 4;

// What the inspector adds beside the layers it shows (which it shares, never copies): the
// overview levels and the screen-sized buffers.
std::uint64_t InspectorAddedBytes(int nWidth, int nHeight, int nLayers);
// What the pass that builds the levels of a job read from its file holds besides them: the band
// reader's buffers, a band of decoded dots and its light (kStoredPassBytes), and per dot across
// a row the levels' sums and the counts of the bits.
constexpr std::uint64_t kStoredPassBytes = std::uint64_t{64} << 20;
std::uint64_t StoredPassBytes(int nWidth, int nLayers);

// What the inspector holds for a job it reads from its file: the overview levels, the tile
// cache, the pass that builds the levels and the screen-sized buffers (the file's pages are the
// kernel's to drop).
std::uint64_t StoredInspectorBytes(const InspectedJob& job);

// How the inspector fits a job read from its file into the memory the process can have: a tile
// cache of an eighth of that memory (16 MiB to StoredRaster::kDefaultCacheBytes) and the finest
// overview levels that fit beside it and the screen buffers, with the reader's margin. When even
// the coarsest levels do not fit, the memory check's refusal.
struct StoredFit {
    std::uint64_t nCacheBytes = StoredRaster::kDefaultCacheBytes;
    std::uint64_t nOverviewRoom = UINT64_MAX;
    std::string sRefusal;
};
StoredFit FitStoredInspector(const StoredRaster& raster);
// The job read from its file as the inspector holds it: its tile cache and levels fitted as
// FitStoredInspector fits them; nothing, with the check's refusal in sRefusal, when they do not
// fit.
std::optional<InspectedJob> FitStoredJob(const std::shared_ptr<StoredRaster>& raster,
                                         std::string& sRefusal);

// The memory check's refusal ("内存不足，无法打开此文件（需要 N，可用 M）") when what the inspector
// adds for a job of these dimensions does not fit in the memory the process can still have plus
// nFreedBytes that it will give back first (an overview it replaces); empty when it fits or when
// nothing limits memory.
std::string InspectorMemoryRefusal(int nWidth, int nHeight, int nLayers,
                                   std::uint64_t nFreedBytes = 0);

// Texels of level k of a dimension of n dots.
inline int LevelSize(int n, int k) {
    return static_cast<int>((static_cast<std::int64_t>(n) + (std::int64_t{1} << k) - 1) >> k);
}

class InkLevels {
public:
    // Builds every ink level of the plan, or nothing when cancelled, when the plan has none or
    // when the job's layers are unusable (or its file can no longer be read).
    static std::optional<InkLevels> Build(const InspectedJob& job, const BuildControl& control);

    // Levels built elsewhere: per layer, levels nFirst..nLevels.
    static InkLevels Adopt(int nFirst, int nLevels, std::vector<std::vector<cv::Mat>> levels);

    int FirstLevel() const { return m_nFirst; }
    int LevelCount() const { return m_nLevels; }
    // Level k (FirstLevel()..LevelCount()) of a layer, CV_8UC1.
    const cv::Mat& Level(int nLayer, int k) const {
        return m_levels[static_cast<std::size_t>(nLayer)][static_cast<std::size_t>(k - m_nFirst)];
    }

private:
    int m_nFirst = 1;
    int m_nLevels = 0;
    std::vector<std::vector<cv::Mat>> m_levels;
};

class LightLevels {
public:
    // Builds the light levels of the plan for the shader's plates, or nothing when cancelled or
    // when the plan has none.
    static std::optional<LightLevels> Build(const InspectedJob& job, const DotShader& shader,
                                            const BuildControl& control);

    // Levels built elsewhere: nFirst and on, with the shading's key.
    static LightLevels Adopt(int nFirst, std::vector<cv::Mat> levels, std::string sKey);

    int FirstLevel() const { return m_nFirst; }
    int LastLevel() const { return m_nFirst + static_cast<int>(m_levels.size()) - 1; }
    // Level k (FirstLevel()..LastLevel()), CV_8UC3 in B, G, R order.
    const cv::Mat& Level(int k) const { return m_levels[static_cast<std::size_t>(k - m_nFirst)]; }
    // The shading the levels were built with (compare with DotShader::Key()).
    const std::string& Key() const { return m_sKey; }

private:
    int m_nFirst = 0;
    std::vector<cv::Mat> m_levels;
    std::string m_sKey;
};

// The ink levels and the light levels for a shading: of a job read from its file, from one pass
// over the file that builds both side by side; of decoded layers, one after the other. Either is
// absent when cancelled or when the plan has none.
struct OverviewLevels {
    std::optional<InkLevels> ink;
    std::optional<LightLevels> light;
};
OverviewLevels BuildOverview(const InspectedJob& job, const DotShader& shader,
                             const BuildControl& control);
