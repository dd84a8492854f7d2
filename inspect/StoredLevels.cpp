#include "inspect/StoredLevels.h"

#include "inspect/LevelAccumulator.h"
#include "inspect/StoredBitCounter.h"
#include "platform/CFileException.h"
#include "platform/base/ParallelRows.h"
#include "platform/base/VectorVariants.h"
#include "prn/PrnBandReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>

namespace {

// Row i of a band's layer as stored bytes: the band's own when packed, otherwise the decoded
// one-bit dots packed again into pScratch (lines too long for the reader to keep packed).
const std::uint8_t* PackedRow(const PrnBand& band, std::uint32_t nLayer, std::size_t i,
                              std::vector<std::uint8_t>& scratch, std::size_t& nBytes) {
    if (band.nPackedBits == 1) {
        nBytes = band.nPackedBytes;
        return band.Row(nLayer, i);
    }
    nBytes = (band.nWidth + 7) / 8;
    scratch.assign(nBytes, 0);
    const std::uint8_t* pDots = band.Row(nLayer, i);
    for (std::size_t x = 0; x < band.nWidth; ++x)
        if (pDots[x] >= 128) scratch[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
    return scratch.data();
}

// Feeds a bit counter a band's rows of the given layers, and calls fnTexelRow() after each
// complete texel row of level k.
template <typename TexelRow>
void CountBand(const PrnBand& band, const std::vector<int>& layers, int k, std::uint64_t nHeight,
               StoredBitCounter& counter, std::vector<std::vector<std::uint8_t>>& scratch,
               const TexelRow& fnTexelRow) {
    const std::uint64_t nSide = std::uint64_t{1} << k;
    std::array<const std::uint8_t*, 8> rows{};
    for (std::size_t i = 0; i < band.nRows; ++i) {
        std::size_t nBytes = 0;
        for (std::size_t p = 0; p < layers.size(); ++p)
            rows[p] = PackedRow(band, static_cast<std::uint32_t>(layers[p]), i, scratch[p], nBytes);
        counter.AddRow(rows.data(), nBytes);
        const std::uint64_t y = band.nFirstRow + i;
        if ((y + 1) % nSide == 0 || y + 1 == nHeight) fnTexelRow(y / nSide);
    }
}

// Dots a texel of level k covers: texel t of texel row j.
std::uint64_t TexelDots(const StoredRaster& raster, int k, std::uint64_t j, std::size_t t) {
    const std::uint64_t nSide = std::uint64_t{1} << k;
    const std::uint64_t nRows = std::min<std::uint64_t>(nSide, raster.Height() - j * nSide);
    const std::uint64_t nCols = std::min<std::uint64_t>(nSide, raster.Width() - t * nSide);
    return nRows * nCols;
}

// A subset's weight in one channel's light.
struct LightTerm {
    std::size_t nSubset;
    std::int64_t nWeight;
};

template <typename T>
TINTARIUM_INLINE_LOOP void StartLoop(T* pSums, const std::uint32_t* pDots, std::int64_t nBlank,
                                     std::size_t n) {
    const T nLight = static_cast<T>(nBlank);
    for (std::size_t t = 0; t < n; ++t)
        pSums[t] = static_cast<T>(pDots[t]) * nLight;
}

template <typename T>
TINTARIUM_INLINE_LOOP void AddLoop(T* pSums, const std::uint32_t* pCounts, std::int64_t nWeight,
                                   std::size_t n) {
    const T w = static_cast<T>(nWeight);
    for (std::size_t t = 0; t < n; ++t)
        pSums[t] += static_cast<T>(pCounts[t]) * w;
}

// The three channels' light sums of a row of texels, in 32 bits where they fit.
class LightSums {
public:
    LightSums(std::size_t nTexels, bool bNarrow) : m_nTexels(nTexels), m_bNarrow(bNarrow) {
        for (std::size_t c = 0; c < 3; ++c) {
            if (bNarrow)
                m_narrow[c].resize(nTexels);
            else
                m_wide[c].resize(nTexels);
        }
    }
    // Channel c's sums made the light of blank paper on every dot.
    void Start(std::size_t c, const std::uint32_t* pDots, std::int64_t nBlank) {
        if (m_bNarrow)
            VectorVariants<&StartLoop<std::int32_t>>::Run(m_narrow[c].data(), pDots, nBlank,
                                                          m_nTexels);
        else
            VectorVariants<&StartLoop<std::int64_t>>::Run(m_wide[c].data(), pDots, nBlank,
                                                          m_nTexels);
    }
    // Adds a subset's counts times its weight to channel c.
    void Add(std::size_t c, const std::uint32_t* pCounts, std::int64_t nWeight) {
        if (m_bNarrow)
            VectorVariants<&AddLoop<std::int32_t>>::Run(m_narrow[c].data(), pCounts, nWeight,
                                                        m_nTexels);
        else
            VectorVariants<&AddLoop<std::int64_t>>::Run(m_wide[c].data(), pCounts, nWeight,
                                                        m_nTexels);
    }
    // The sums as B, G, R triples.
    void Interleave(std::uint64_t* pOut) const {
        for (std::size_t t = 0; t < m_nTexels; ++t)
            for (std::size_t c = 0; c < 3; ++c) {
                const std::int64_t n = m_bNarrow ? m_narrow[c][t] : m_wide[c][t];
                pOut[t * 3 + c] = static_cast<std::uint64_t>(std::max<std::int64_t>(n, 0));
            }
    }

private:
    std::size_t m_nTexels;
    bool m_bNarrow;
    std::array<std::vector<std::int32_t>, 3> m_narrow;
    std::array<std::vector<std::int64_t>, 3> m_wide;
};

bool CountsFromBits(const StoredRaster& raster, const OverviewPlan& plan, int k) {
    return raster.ColorBit() == 1 && k >= kStoredBitsLevel && k <= plan.nLevels;
}

// One kind of levels, built from the bands of the pass.
class LevelPart {
public:
    virtual ~LevelPart() = default;
    virtual void Band(const PrnBand& band) = 0;
};

// The ink levels: per layer, the set bits of each texel (one bit a dot) or the dot values.
class InkPart : public LevelPart {
public:
    InkPart(const StoredRaster& raster, const OverviewPlan& plan, bool bBits)
        : m_nHeight(static_cast<std::uint64_t>(raster.Height())), m_k(plan.nInkFirstLevel),
          m_bBits(bBits) {
        const int nLayers = raster.LayerCount();
        for (int l = 0; l < nLayers; ++l) {
            m_accumulators.emplace_back(raster.Width(), raster.Height(), 1, plan.nLevels, m_k);
            m_layers.push_back(l);
        }
        if (!bBits) return;
        std::vector<unsigned> subsets;
        for (int l = 0; l < nLayers; ++l)
            subsets.push_back(1u << l);
        m_counter.emplace(nLayers, static_cast<std::uint64_t>(raster.Width()), subsets);
        m_scratch.resize(static_cast<std::size_t>(nLayers));
        const std::size_t nTexels = static_cast<std::size_t>(LevelSize(raster.Width(), m_k));
        m_counts.resize(nTexels);
        m_sums.resize(nTexels);
    }

    void Band(const PrnBand& band) override {
        if (!m_bBits) {
            for (std::size_t i = 0; i < band.nRows; ++i)
                for (std::size_t l = 0; l < m_accumulators.size(); ++l)
                    m_accumulators[l].AddRow(band.Row(static_cast<std::uint32_t>(l), i));
            return;
        }
        CountBand(band, m_layers, m_k, m_nHeight, *m_counter, m_scratch, [&](std::uint64_t) {
            for (std::size_t l = 0; l < m_accumulators.size(); ++l) {
                m_counter->TexelCounts(l, m_k, m_counts.data());
                // A set bit reads back as 255.
                for (std::size_t t = 0; t < m_counts.size(); ++t)
                    m_sums[t] = std::uint64_t{m_counts[t]} * 255;
                m_accumulators[l].AddTexelRow(m_k, m_sums.data());
            }
            m_counter->Clear();
        });
    }

    std::vector<std::vector<cv::Mat>> Take() {
        std::vector<std::vector<cv::Mat>> levels;
        for (LevelAccumulator& accumulator : m_accumulators)
            levels.push_back(accumulator.Take());
        return levels;
    }

private:
    std::uint64_t m_nHeight;
    int m_k;
    bool m_bBits;
    std::vector<LevelAccumulator> m_accumulators;
    std::vector<int> m_layers;
    std::optional<StoredBitCounter> m_counter;
    std::vector<std::vector<std::uint8_t>> m_scratch;
    std::vector<std::uint32_t> m_counts;
    std::vector<std::uint64_t> m_sums;
};

// The light levels: at one bit, per texel the dots inked in every plate of the subsets whose
// weight the light needs; otherwise each dot shaded and summed.
class LightPart : public LevelPart {
public:
    LightPart(const StoredRaster& raster, const DotShader& shader, const OverviewPlan& plan,
              bool bBits)
        : m_raster(raster), m_shader(shader), m_k(plan.nLightFirstLevel), m_bBits(bBits),
          m_accumulator(raster.Width(), raster.Height(), 3, plan.nLevels, m_k) {
        const std::size_t nWidth = static_cast<std::size_t>(raster.Width());
        if (!bBits) {
            m_shaded.resize(nWidth);
            m_bgr.resize(nWidth * 3);
            return;
        }
        PlanTerms();
        m_scratch.resize(std::max<std::size_t>(shader.Plates().size(), 1));
        const std::size_t nTexels = static_cast<std::size_t>(LevelSize(raster.Width(), m_k));
        m_counts.resize(m_subsets.size() * nTexels);
        m_dots.resize(nTexels);
        m_out.resize(nTexels * 3);
    }

    void Band(const PrnBand& band) override {
        const std::vector<int>& plates = m_shader.Plates();
        if (!m_bBits) {
            std::array<const std::uint8_t*, 8> rows{};
            const int nWidth = m_raster.Width();
            for (std::size_t i = 0; i < band.nRows; ++i) {
                for (std::size_t p = 0; p < plates.size(); ++p)
                    rows[p] = band.Row(static_cast<std::uint32_t>(plates[p]), i);
                m_shader.ShadeRows(rows.data(), nWidth, m_shaded.data());
                for (int x = 0; x < nWidth; ++x) {
                    const std::uint32_t c = m_shaded[static_cast<std::size_t>(x)];
                    std::uint8_t* pBgr = m_bgr.data() + static_cast<std::size_t>(x) * 3;
                    pBgr[0] = static_cast<std::uint8_t>(c);
                    pBgr[1] = static_cast<std::uint8_t>(c >> 8);
                    pBgr[2] = static_cast<std::uint8_t>(c >> 16);
                }
                m_accumulator.AddRow(m_bgr.data());
            }
            return;
        }
        CountBand(band, plates, m_k, static_cast<std::uint64_t>(m_raster.Height()), *m_counter,
                  m_scratch, [&](std::uint64_t j) { TexelRow(j); });
    }

    std::vector<cv::Mat> Take() { return m_accumulator.Take(); }

private:
    // The light of every combination of inked plates, and the weight of each subset's count in
    // each channel: the light summed by inclusion and exclusion over the subsets of the subset.
    void PlanTerms() {
        const std::size_t nPlates = m_shader.Plates().size();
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
            for (std::size_t c = 0; c < 3; ++c)
                if (w[c] != 0) {
                    m_terms[c].push_back({m_subsets.size(), w[c]});
                    nAbsolute[c] += w[c] < 0 ? -w[c] : w[c];
                }
            m_subsets.push_back(s);
        }
        // Sums in 32 bits while no partial sum of a texel can leave them.
        const std::int64_t nTexelDots = std::int64_t{1} << (2 * m_k);
        bool bNarrow = true;
        for (std::size_t c = 0; c < 3; ++c)
            bNarrow = bNarrow && nTexelDots * (m_blank[c] + nAbsolute[c]) < (std::int64_t{1} << 31);
        m_sums.emplace(static_cast<std::size_t>(LevelSize(m_raster.Width(), m_k)), bNarrow);
        m_counter.emplace(static_cast<int>(nPlates), static_cast<std::uint64_t>(m_raster.Width()),
                          m_subsets);
    }

    void TexelRow(std::uint64_t j) {
        const std::size_t nTexels = m_dots.size();
        for (std::size_t t = 0; t < nTexels; ++t)
            m_dots[t] = static_cast<std::uint32_t>(TexelDots(m_raster, m_k, j, t));
        for (std::size_t s = 0; s < m_subsets.size(); ++s)
            m_counter->TexelCounts(s, m_k, m_counts.data() + s * nTexels);
        for (std::size_t c = 0; c < 3; ++c) {
            m_sums->Start(c, m_dots.data(), m_blank[c]);
            for (const LightTerm& term : m_terms[c])
                m_sums->Add(c, m_counts.data() + term.nSubset * nTexels, term.nWeight);
        }
        m_sums->Interleave(m_out.data());
        m_accumulator.AddTexelRow(m_k, m_out.data());
        m_counter->Clear();
    }

    const StoredRaster& m_raster;
    const DotShader& m_shader;
    int m_k;
    bool m_bBits;
    LevelAccumulator m_accumulator;
    // Dot by dot.
    std::vector<std::uint32_t> m_shaded;
    std::vector<std::uint8_t> m_bgr;
    // From the bits.
    std::array<std::int64_t, 3> m_blank{};
    std::vector<unsigned> m_subsets;
    std::array<std::vector<LightTerm>, 3> m_terms;
    std::optional<StoredBitCounter> m_counter;
    std::optional<LightSums> m_sums;
    std::vector<std::vector<std::uint8_t>> m_scratch;
    std::vector<std::uint32_t> m_counts, m_dots;
    std::vector<std::uint64_t> m_out;
};

} // namespace

std::optional<StoredOverview> BuildStoredLevels(const StoredRaster& raster,
                                                const OverviewPlan& plan, bool bInk,
                                                const DotShader* pShader,
                                                const BuildControl& control) {
    const bool bLight = pShader && plan.nLightFirstLevel > 0;
    bInk = bInk && plan.bInk;
    // Counted from the bits when every level asked for starts at whole bytes of one-bit dots.
    const bool bBits = (!bInk || CountsFromBits(raster, plan, plan.nInkFirstLevel)) &&
                       (!bLight || CountsFromBits(raster, plan, plan.nLightFirstLevel));
    std::optional<InkPart> ink;
    std::optional<LightPart> light;
    std::vector<LevelPart*> parts;
    if (bInk) parts.push_back(&ink.emplace(raster, plan, bBits));
    if (bLight) parts.push_back(&light.emplace(raster, *pShader, plan, bBits));
    if (parts.empty()) return std::nullopt;

    // Large pieces: each band is handed to the two threads once, so fewer bands cost less.
    PrnBandReader reader(PrnBandReader::Budget{std::uint64_t{32} << 20, std::uint64_t{16} << 20});
    try {
        if (!raster.OpenBandReader(reader)) return std::nullopt;
        if (bBits) reader.KeepPacked();
        PrnBand band;
        const double dRows = raster.Height();
        // The file is read once; each band's levels are built side by side.
        while (reader.Next(band)) {
            if (control.Cancelled()) return std::nullopt;
            ForRowsInParallel(parts.size(), std::size_t{1} << 30,
                              [&](std::size_t nBegin, std::size_t nEnd) {
                                  for (std::size_t n = nBegin; n < nEnd; ++n)
                                      parts[n]->Band(band);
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
