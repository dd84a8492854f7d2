#include "inspect/StoredLevels.h"

#include "inspect/LevelAccumulator.h"
#include "inspect/LightSums.h"
#include "inspect/StoredBitPass.h"
#include "platform/CFileException.h"
#include "platform/base/ParallelRows.h"
#include "prn/PrnBandReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <optional>

namespace {

// Light from the bits only for up to this many plates: every subset of them may need counting.
constexpr std::size_t kMostCountedPlates = 4;

std::optional<StoredOverview> BuildLevels(const StoredRaster& raster, const OverviewPlan& plan,
                                          bool bInk, const DotShader* pShader,
                                          const BuildControl& control);

// Dots a texel of level k covers: texel t of texel row j.
std::uint64_t TexelDots(const StoredRaster& raster, int k, std::uint64_t j, std::size_t t) {
    const std::uint64_t nSide = std::uint64_t{1} << k;
    const std::uint64_t nRows = std::min<std::uint64_t>(nSide, raster.Height() - j * nSide);
    const std::uint64_t nCols = std::min<std::uint64_t>(nSide, raster.Width() - t * nSide);
    return nRows * nCols;
}

bool CountsFromBits(const StoredRaster& raster, const OverviewPlan& plan, int k) {
    return raster.ColorBit() == 1 && k >= kStoredBitsLevel && k <= plan.nLevels;
}

// The index of a subset in a list, added when missing.
std::size_t IndexOf(std::vector<unsigned>& subsets, unsigned nMask) {
    const auto it = std::find(subsets.begin(), subsets.end(), nMask);
    if (it != subsets.end()) return static_cast<std::size_t>(it - subsets.begin());
    subsets.push_back(nMask);
    return subsets.size() - 1;
}

// One kind of levels, built from the decoded bands of the pass or from the texel counts of the
// stored bits.
class LevelPart {
public:
    virtual ~LevelPart() = default;
    virtual void Band(const PrnBand& band) = 0;
    virtual void Counts(const TexelRowCounts& row) = 0;
};

// The ink levels: per layer, the set bits of each texel (one bit a dot) or the dot values.
class InkPart : public LevelPart {
public:
    InkPart(const StoredRaster& raster, const OverviewPlan& plan)
        : m_k(plan.nInkFirstLevel),
          m_nTexels(static_cast<std::size_t>(LevelSize(raster.Width(), plan.nInkFirstLevel))) {
        for (int l = 0; l < raster.LayerCount(); ++l)
            m_accumulators.emplace_back(raster.Width(), raster.Height(), 1, plan.nLevels, m_k);
    }

    // The subsets the counts need: each layer alone.
    void Subsets(std::vector<unsigned>& subsets) {
        m_subsetOf.clear();
        for (std::size_t l = 0; l < m_accumulators.size(); ++l)
            m_subsetOf.push_back(IndexOf(subsets, 1u << l));
        m_sums.resize(m_nTexels);
    }

    void Band(const PrnBand& band) override {
        for (std::size_t i = 0; i < band.nRows; ++i)
            for (std::size_t l = 0; l < m_accumulators.size(); ++l)
                m_accumulators[l].AddRow(band.Row(static_cast<std::uint32_t>(l), i));
    }

    void Counts(const TexelRowCounts& row) override {
        for (std::size_t l = 0; l < m_accumulators.size(); ++l) {
            const std::uint32_t* pCounts = row.counts.data() + m_subsetOf[l] * m_nTexels;
            // A set bit reads back as 255.
            for (std::size_t t = 0; t < m_nTexels; ++t)
                m_sums[t] = std::uint64_t{pCounts[t]} * 255;
            m_accumulators[l].AddTexelRow(m_k, m_sums.data());
        }
    }

    std::vector<std::vector<cv::Mat>> Take() {
        std::vector<std::vector<cv::Mat>> levels;
        for (LevelAccumulator& accumulator : m_accumulators)
            levels.push_back(accumulator.Take());
        return levels;
    }

private:
    int m_k;
    std::size_t m_nTexels;
    std::vector<LevelAccumulator> m_accumulators;
    std::vector<std::size_t> m_subsetOf; // per layer, its subset in the counts
    std::vector<std::uint64_t> m_sums;
};

// The light levels: at one bit, from the counts of the subsets whose weight the light needs;
// otherwise each dot shaded and summed.
class LightPart : public LevelPart {
public:
    LightPart(const StoredRaster& raster, const DotShader& shader, const OverviewPlan& plan)
        : m_raster(raster), m_shader(shader), m_k(plan.nLightFirstLevel),
          m_nTexels(static_cast<std::size_t>(LevelSize(raster.Width(), plan.nLightFirstLevel))),
          m_accumulator(raster.Width(), raster.Height(), 3, plan.nLevels, m_k) {}

    // The subsets the counts need, with the weight of each in each channel of the light: the
    // light summed by inclusion and exclusion over the subsets of the subset.
    void Subsets(std::vector<unsigned>& subsets) {
        const std::vector<int>& plates = m_shader.Plates();
        const std::size_t nPlates = plates.size();
        const unsigned nCombos = 1u << nPlates;
        std::vector<std::array<std::int64_t, 3>> light(nCombos);
        for (unsigned t = 0; t < nCombos; ++t) {
            std::uint8_t values[8] = {};
            const std::uint8_t* rows[8] = {};
            for (std::size_t p = 0; p < nPlates; ++p) {
                values[p] = ((t >> p) & 1u) ? 255 : 0;
                rows[p] = &values[p];
            }
            std::uint32_t nLight = 0;
            m_shader.ShadeRows(rows, 1, &nLight);
            light[t] = {nLight & 0xffu, (nLight >> 8) & 0xffu, (nLight >> 16) & 0xffu};
        }
        m_blank = light[0];
        std::array<std::int64_t, 3> nAbsolute{};
        for (unsigned s = 1; s < nCombos; ++s) {
            std::array<std::int64_t, 3> w{};
            for (unsigned t = s;; t = (t - 1) & s) {
                const int nSign = (std::popcount(s) - std::popcount(t)) % 2 ? -1 : 1;
                for (std::size_t c = 0; c < 3; ++c)
                    w[c] += nSign * light[t][c];
                if (t == 0) break;
            }
            if (!w[0] && !w[1] && !w[2]) continue;
            // The subset of plates as layers.
            unsigned nLayers = 0;
            for (std::size_t p = 0; p < nPlates; ++p)
                if ((s >> p) & 1u) nLayers |= 1u << plates[p];
            const std::size_t nIndex = IndexOf(subsets, nLayers);
            for (std::size_t c = 0; c < 3; ++c)
                if (w[c] != 0) {
                    m_terms[c].push_back({nIndex, w[c]});
                    nAbsolute[c] += w[c] < 0 ? -w[c] : w[c];
                }
        }
        // Sums in 32 bits while no partial sum of a texel can leave them.
        const std::int64_t nTexelDots = std::int64_t{1} << (2 * m_k);
        bool bNarrow = true;
        for (std::size_t c = 0; c < 3; ++c)
            bNarrow = bNarrow && nTexelDots * (m_blank[c] + nAbsolute[c]) < (std::int64_t{1} << 31);
        m_sums.emplace(m_nTexels, bNarrow);
        m_dots.resize(m_nTexels);
        m_out.resize(m_nTexels * 3);
    }

    // Shades rows [nBegin, nEnd) of the band into its light (B, G, R a dot); the rows of a band
    // are shaded on every thread before Band sums them.
    void Shade(const PrnBand& band, std::size_t nBegin, std::size_t nEnd) {
        const std::vector<int>& plates = m_shader.Plates();
        const std::size_t nWidth = static_cast<std::size_t>(m_raster.Width());
        thread_local std::vector<std::uint32_t> shaded;
        shaded.resize(nWidth);
        std::array<const std::uint8_t*, 8> rows{};
        for (std::size_t i = nBegin; i < nEnd; ++i) {
            for (std::size_t p = 0; p < plates.size(); ++p)
                rows[p] = band.Row(static_cast<std::uint32_t>(plates[p]), i);
            m_shader.ShadeRows(rows.data(), static_cast<int>(nWidth), shaded.data());
            std::uint8_t* pBgr = m_bgr.data() + i * nWidth * 3;
            for (std::size_t x = 0; x < nWidth; ++x) {
                const std::uint32_t c = shaded[x];
                pBgr[x * 3] = static_cast<std::uint8_t>(c);
                pBgr[x * 3 + 1] = static_cast<std::uint8_t>(c >> 8);
                pBgr[x * 3 + 2] = static_cast<std::uint8_t>(c >> 16);
            }
        }
    }
    // Room for a band's light, before it is shaded.
    void Prepare(const PrnBand& band) {
        m_bgr.resize(band.nRows * static_cast<std::size_t>(m_raster.Width()) * 3);
    }

    void Band(const PrnBand& band) override {
        const std::size_t nRowBytes = static_cast<std::size_t>(m_raster.Width()) * 3;
        for (std::size_t i = 0; i < band.nRows; ++i)
            m_accumulator.AddRow(m_bgr.data() + i * nRowBytes);
    }

    void Counts(const TexelRowCounts& row) override {
        // Every texel is whole but those at the right and bottom edges.
        const std::uint32_t nWhole = static_cast<std::uint32_t>(TexelDots(m_raster, m_k, row.j, 0));
        std::fill(m_dots.begin(), m_dots.end(), nWhole);
        m_dots.back() = static_cast<std::uint32_t>(TexelDots(m_raster, m_k, row.j, m_nTexels - 1));
        for (std::size_t c = 0; c < 3; ++c) {
            m_sums->Start(c, m_dots.data(), m_blank[c]);
            for (const LightTerm& term : m_terms[c])
                m_sums->Add(c, row.counts.data() + term.nSubset * m_nTexels, term.nWeight);
        }
        m_sums->Interleave(m_out.data());
        m_accumulator.AddTexelRow(m_k, m_out.data());
    }

    std::vector<cv::Mat> Take() { return m_accumulator.Take(); }

private:
    const StoredRaster& m_raster;
    const DotShader& m_shader;
    int m_k;
    std::size_t m_nTexels;
    LevelAccumulator m_accumulator;
    // Dot by dot: a band's light.
    std::vector<std::uint8_t> m_bgr;
    // From the counts.
    std::array<std::int64_t, 3> m_blank{};
    std::array<std::vector<LightTerm>, 3> m_terms;
    std::optional<LightSums> m_sums;
    std::vector<std::uint32_t> m_dots;
    std::vector<std::uint64_t> m_out;
};

} // namespace

std::optional<StoredOverview> BuildStoredLevels(const StoredRaster& raster,
                                                const OverviewPlan& plan, bool bInk,
                                                const DotShader* pShader,
                                                const BuildControl& control) {
    // The memory check counts what the pass holds; should the system still refuse some of it,
    // the view goes on without levels rather than the program ending.
    try {
        return BuildLevels(raster, plan, bInk, pShader, control);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

namespace {

std::optional<StoredOverview> BuildLevels(const StoredRaster& raster, const OverviewPlan& plan,
                                          bool bInk, const DotShader* pShader,
                                          const BuildControl& control) {
    const bool bLight = pShader && plan.nLightFirstLevel > 0;
    bInk = bInk && plan.bInk;
    // Counted from the bits when the levels asked for start at one level of whole bytes of
    // one-bit dots, and the light needs the counts of few subsets (of up to four plates).
    const int k = bInk ? plan.nInkFirstLevel : plan.nLightFirstLevel;
    const bool bBits = CountsFromBits(raster, plan, k) &&
                       (!bInk || !bLight || plan.nLightFirstLevel == plan.nInkFirstLevel) &&
                       (!bLight || pShader->Plates().size() <= kMostCountedPlates);
    std::optional<InkPart> ink;
    std::optional<LightPart> light;
    std::vector<LevelPart*> parts;
    if (bInk) parts.push_back(&ink.emplace(raster, plan));
    if (bLight) parts.push_back(&light.emplace(raster, *pShader, plan));
    if (parts.empty()) return std::nullopt;
    std::optional<StoredBitPass> pass;
    if (bBits) {
        // Each subset is counted once for both kinds.
        std::vector<unsigned> subsets;
        if (ink) ink->Subsets(subsets);
        if (light) light->Subsets(subsets);
        pass.emplace(raster, k, std::move(subsets));
    }

    // Large pieces: each band is handed to the two threads once, so fewer bands cost less.
    PrnBandReader reader(PrnBandReader::Budget{std::uint64_t{16} << 20, std::uint64_t{8} << 20});
    try {
        if (!raster.OpenBandReader(reader)) return std::nullopt;
        if (bBits) reader.KeepPacked();
        PrnBand band;
        const double dRows = raster.Height();
        // The file is read once; each band's counts are made on both threads, then each kind of
        // levels is built from them on a thread of its own.
        while (reader.Next(band)) {
            if (control.Cancelled()) return std::nullopt;
            const std::span<const TexelRowCounts> rows =
                pass ? pass->Band(band) : std::span<const TexelRowCounts>();
            if (!pass && light) {
                // Shading is the most of the work dot by dot: every thread takes rows of it.
                light->Prepare(band);
                ForRowsInParallel(band.nRows, static_cast<std::size_t>(raster.Width()) * 8,
                                  [&](std::size_t nBegin, std::size_t nEnd) {
                                      light->Shade(band, nBegin, nEnd);
                                  });
            }
            ForRowsInParallel(parts.size(), std::size_t{1} << 30,
                              [&](std::size_t nBegin, std::size_t nEnd) {
                                  for (std::size_t n = nBegin; n < nEnd; ++n) {
                                      if (!pass) {
                                          parts[n]->Band(band);
                                          continue;
                                      }
                                      for (const TexelRowCounts& row : rows)
                                          parts[n]->Counts(row);
                                  }
                              });
            control.Report(static_cast<double>(band.nFirstRow + band.nRows) / dRows);
        }
        if (reader.Failed() || reader.GetRowsDone() != raster.Header().nHeight) return std::nullopt;
    } catch (const CFileException&) {
        return std::nullopt;
    }
    StoredOverview built;
    if (ink) built.ink = ink->Take();
    if (light) built.light = light->Take();
    control.Report(1.0);
    return built;
}

} // namespace
