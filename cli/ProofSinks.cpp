// The composite as a colour-managed proof: the four inks through an ICC output profile to sRGB.
// At full size each dot is its own colour (from a table of every code combination below eight
// bits a dot, through littleCMS on every core at eight); reduced, each plate's mean ink over a
// pixel, weighed as the previews weigh dots, is the CMYK that goes through the profile.
#include "cli/BandSink.h"

#include "color/ProofTransform.h"
#include "color/SpotInks.h"
#include "platform/base/ParallelRows.h"
#include "prn/DotCodes.h"
#include "reduce/AreaReducer.h"
#include "reduce/PackedCompositeReducer.h"

#include <array>
#include <deque>
#include <future>
#include <vector>

namespace {

// Each decoded dot value's ink as 0-255 (the 8-bit CMYK littleCMS takes), and its code.
struct DotInks {
    std::array<std::uint8_t, 256> ink{};
    std::array<std::uint8_t, 256> code{};
    explicit DotInks(unsigned nColorBit) {
        const unsigned nMax = DotCodes::MaxCode(nColorBit);
        for (unsigned v = 0; v < 256; ++v) {
            code[v] = DotCodes::CodeOfDot(nColorBit, static_cast<std::uint8_t>(v));
            ink[v] = static_cast<std::uint8_t>((code[v] * 255u + nMax / 2) / nMax);
        }
    }
};

// At full size: every dot's colour, the band's rows on every core.
class FullSizeProof : public BandSink {
public:
    FullSizeProof(const PrnHeader& h, const InkLayers& inks, const ProofTransform& proof,
                  const SpotInks& spots, ImageRows& out)
        : m_nBits(h.nColorBit), m_dots(h.nColorBit), m_inks(inks), m_proof(proof), m_spots(spots),
          m_nRowBytes(std::size_t{h.nWidth} * 3), m_out(out) {
        if (m_nBits < 8) m_table = proof.CodeTable(m_nBits);
    }
    void Add(const PrnBand& band) override {
        m_rgb.resize(band.nRows * m_nRowBytes);
        const std::size_t nSpots = m_spots.Spots().size();
        ForRowsWithScratch(
            band.nRows, m_nRowBytes * 4,
            [&] { return std::vector<std::uint8_t>(band.nWidth * (4 + nSpots)); },
            [&](std::vector<std::uint8_t>& scratch, std::size_t nBegin, std::size_t nEnd) {
                for (std::size_t i = nBegin; i < nEnd; ++i) {
                    std::uint8_t* pRgb = m_rgb.data() + i * m_nRowBytes;
                    ProofRow(band, i, scratch.data(), pRgb);
                    if (nSpots > 0) AddSpots(band, i, scratch.data() + 4 * band.nWidth, pRgb);
                }
            });
        m_out.Rows(m_rgb.data(), band.nRows, m_nRowBytes);
    }

private:
    void ProofRow(const PrnBand& band, std::size_t i, std::uint8_t* pCmyk,
                  std::uint8_t* pRgb) const {
        const std::uint8_t* const p[4] = {band.Row(m_inks[0], i), band.Row(m_inks[1], i),
                                          band.Row(m_inks[2], i), band.Row(m_inks[3], i)};
        if (m_nBits < 8) {
            // Below eight bits a dot the combinations are few: each is looked up, never
            // transformed again.
            const unsigned b = m_nBits;
            for (std::size_t x = 0; x < band.nWidth; ++x) {
                const std::size_t e = m_dots.code[p[0][x]] | m_dots.code[p[1][x]] << b |
                                      m_dots.code[p[2][x]] << 2 * b | m_dots.code[p[3][x]] << 3 * b;
                pRgb[3 * x] = m_table[3 * e];
                pRgb[3 * x + 1] = m_table[3 * e + 1];
                pRgb[3 * x + 2] = m_table[3 * e + 2];
            }
            return;
        }
        for (std::size_t x = 0; x < band.nWidth; ++x)
            for (int k = 0; k < 4; ++k)
                pCmyk[4 * x + static_cast<std::size_t>(k)] = p[k][x];
        m_proof.CmykToRgb(pCmyk, pRgb, band.nWidth);
    }

    // The extra inks of row i laid over its proofed colours.
    void AddSpots(const PrnBand& band, std::size_t i, std::uint8_t* pInks,
                  std::uint8_t* pRgb) const {
        const std::vector<SpotInks::Spot>& spots = m_spots.Spots();
        std::vector<const std::uint8_t*> rows(spots.size());
        for (std::size_t s = 0; s < spots.size(); ++s) {
            std::uint8_t* pSpot = pInks + s * band.nWidth;
            const std::uint8_t* p = band.Row(static_cast<std::uint32_t>(spots[s].nLayer), i);
            for (std::size_t x = 0; x < band.nWidth; ++x)
                pSpot[x] = m_dots.ink[p[x]];
            rows[s] = pSpot;
        }
        m_spots.Apply(pRgb, rows.data(), 1, band.nWidth);
    }

    unsigned m_nBits;
    DotInks m_dots;
    InkLayers m_inks;
    const ProofTransform& m_proof;
    const SpotInks& m_spots;
    std::vector<std::uint8_t> m_table; // below eight bits: every combination's colour
    std::size_t m_nRowBytes;
    std::vector<std::uint8_t> m_rgb;
    ImageRows& m_out;
};

// Mean inks of a pixel, from several reductions: cyan, magenta and yellow (part 0, 3 bytes a
// pixel), black (part 1) and each extra ink (parts 2 on), joined a row at a time; rows are proofed
// kBatchRows at a time on every core, and handed on in order.
class MeanInkRows {
public:
    static constexpr std::size_t kBatchRows = 32;

    MeanInkRows(PreviewSize size, const ProofTransform& proof, const SpotInks& spots,
                ImageRows& out)
        : m_nWidth(size.nWidth), m_nHeight(size.nHeight), m_proof(proof), m_spots(spots),
          m_out(out), m_parts(2 + spots.Spots().size()), m_cmyk(kBatchRows * m_nWidth * 4),
          m_spotInks(kBatchRows * m_nWidth * (m_parts.size() - 2)),
          m_rgb(kBatchRows * m_nWidth * 3) {}
    // A row of part nPart, its pixels' values nStep bytes apart (part 0: three values a pixel).
    void Add(std::size_t nPart, const std::uint8_t* pRow, std::size_t nStep) {
        std::vector<std::uint8_t> row(nPart == 0 ? m_nWidth * 3 : m_nWidth);
        if (nPart == 0)
            std::copy_n(pRow, row.size(), row.begin());
        else
            for (std::size_t x = 0; x < m_nWidth; ++x)
                row[x] = pRow[x * nStep];
        m_parts[nPart].push_back(std::move(row));
        for (const auto& part : m_parts)
            if (part.empty()) return;
        // Every part of the next row is in: it joins the batch.
        const std::vector<std::uint8_t>& cmy = m_parts[0].front();
        const std::vector<std::uint8_t>& k = m_parts[1].front();
        std::uint8_t* pCmyk = &m_cmyk[m_nBatched * m_nWidth * 4];
        for (std::size_t x = 0; x < m_nWidth; ++x) {
            pCmyk[4 * x] = cmy[3 * x];
            pCmyk[4 * x + 1] = cmy[3 * x + 1];
            pCmyk[4 * x + 2] = cmy[3 * x + 2];
            pCmyk[4 * x + 3] = k[x];
        }
        const std::size_t nSpots = m_parts.size() - 2;
        for (std::size_t p = 0; p < nSpots; ++p)
            std::copy_n(m_parts[2 + p].front().data(), m_nWidth,
                        &m_spotInks[(m_nBatched * nSpots + p) * m_nWidth]);
        for (auto& part : m_parts)
            part.pop_front();
        ++m_nBatched;
        if (m_nBatched == kBatchRows || m_nDone + m_nBatched == m_nHeight) Flush();
    }

private:
    void Flush() {
        const std::size_t nSpots = m_parts.size() - 2;
        ForRowsInParallel(m_nBatched, m_nWidth * 64, [&](std::size_t nBegin, std::size_t nEnd) {
            std::vector<const std::uint8_t*> spots(nSpots);
            for (std::size_t i = nBegin; i < nEnd; ++i) {
                std::uint8_t* pRgb = &m_rgb[i * m_nWidth * 3];
                m_proof.CmykToRgb(&m_cmyk[i * m_nWidth * 4], pRgb, m_nWidth);
                if (nSpots == 0) continue;
                for (std::size_t p = 0; p < nSpots; ++p)
                    spots[p] = &m_spotInks[(i * nSpots + p) * m_nWidth];
                m_spots.Apply(pRgb, spots.data(), 1, m_nWidth);
            }
        });
        for (std::size_t i = 0; i < m_nBatched; ++i)
            m_out.Row(&m_rgb[i * m_nWidth * 3]);
        m_nDone += m_nBatched;
        m_nBatched = 0;
    }

    std::size_t m_nWidth, m_nHeight;
    const ProofTransform& m_proof;
    const SpotInks& m_spots;
    ImageRows& m_out;
    std::vector<std::deque<std::vector<std::uint8_t>>> m_parts; // rows waiting for the others
    std::vector<std::uint8_t> m_cmyk, m_spotInks, m_rgb;        // the batch
    std::size_t m_nBatched = 0, m_nDone = 0;
};

// Reduced from decoded dots: each plate's inks averaged over the pixel.
class ReducedProof : public BandSink {
public:
    ReducedProof(const PrnHeader& h, const InkLayers& inks, PreviewSize size,
                 const ProofTransform& proof, const SpotInks& spots, ImageRows& out)
        : m_dots(h.nColorBit), m_inks(inks), m_spots(spots),
          m_cmy(h.nWidth, h.nHeight, size.nWidth, size.nHeight, 3),
          m_black(h.nWidth, h.nHeight, size.nWidth, size.nHeight, 1),
          m_rows(size, proof, spots, out) {
        for (std::size_t s = 0; s < spots.Spots().size(); ++s)
            m_spotReducers.push_back(
                std::make_unique<AreaReducer>(h.nWidth, h.nHeight, size.nWidth, size.nHeight, 1));
    }
    void Add(const PrnBand& band) override {
        const auto plane = [&](std::size_t i, AreaReducer::StripeRow& row, int nPlane,
                               std::uint32_t nLayer) {
            const std::uint8_t* p = band.Row(nLayer, i);
            std::uint8_t* pOut = row.scratch[nPlane];
            for (std::uint32_t x = row.nBegin; x < row.nEnd; ++x)
                pOut[x - row.nBegin] = m_dots.ink[p[x]];
            row.planes[nPlane] = pOut;
        };
        m_cmy.AddPlanes(
            band.nRows,
            [&](std::size_t i, AreaReducer::StripeRow& row) {
                for (int c = 0; c < 3; ++c)
                    plane(i, row, c, m_inks[static_cast<std::size_t>(c)]);
            },
            [&](const std::uint8_t* pRow) { m_rows.Add(0, pRow, 3); });
        m_black.AddPlanes(
            band.nRows,
            [&](std::size_t i, AreaReducer::StripeRow& row) { plane(i, row, 0, m_inks[3]); },
            [&](const std::uint8_t* pRow) { m_rows.Add(1, pRow, 1); });
        for (std::size_t s = 0; s < m_spotReducers.size(); ++s) {
            const auto nLayer = static_cast<std::uint32_t>(m_spots.Spots()[s].nLayer);
            m_spotReducers[s]->AddPlanes(
                band.nRows,
                [&](std::size_t i, AreaReducer::StripeRow& row) { plane(i, row, 0, nLayer); },
                [&](const std::uint8_t* pRow) { m_rows.Add(2 + s, pRow, 1); });
        }
    }

private:
    DotInks m_dots;
    InkLayers m_inks;
    const SpotInks& m_spots;
    AreaReducer m_cmy, m_black;
    std::vector<std::unique_ptr<AreaReducer>> m_spotReducers;
    MeanInkRows m_rows;
};

// Reduced from the stored bits of one bit a dot: the counting of the unproofed preview, with
// cyan, magenta and yellow as the primaries' inks and a blank layer as black, each primary's
// "light" 255 under its ink (their means), then black's, then the extra inks' the same way;
// a band that comes decoded goes through ReducedProof.
class PackedProof : public BandSink {
public:
    PackedProof(const PrnHeader& h, const InkLayers& inks, PreviewSize size,
                const ProofTransform& proof, const SpotInks& spots, ImageRows& out)
        : m_header(h), m_inks(inks), m_size(size), m_proof(proof), m_spots(spots), m_out(out),
          m_cmy(h.nWidth, h.nHeight, size.nWidth, size.nHeight, kInked),
          m_black(h.nWidth, h.nHeight, size.nWidth, size.nHeight, kInked),
          m_rows(size, proof, spots, out) {
        for (std::size_t s = 0; s < spots.Spots().size(); ++s)
            m_spotReducers.push_back(std::make_unique<PackedCompositeReducer>(
                h.nWidth, h.nHeight, size.nWidth, size.nHeight, kInked));
    }
    void Add(const PrnBand& band) override {
        if (band.nPackedBits != 1) {
            if (!m_decoded)
                m_decoded = std::make_unique<ReducedProof>(m_header, m_inks, m_size, m_proof,
                                                           m_spots, m_out);
            m_decoded->Add(band);
            return;
        }
        // A blank row stands for the layers a reduction does not need: its dots add nothing.
        if (m_blank.size() < band.nPackedBytes) m_blank.assign(band.nPackedBytes, 0);
        const auto packedOf = [&](std::uint32_t nA, std::uint32_t nB, std::uint32_t nC) {
            PackedCompositeReducer::PackedRows packed;
            const std::uint32_t layers[3] = {nA, nB, nC};
            for (std::size_t k = 0; k < 3; ++k) {
                packed.pInks[k] = layers[k] == kBlank ? m_blank.data() : band.Row(layers[k], 0);
                packed.strides[k] = layers[k] == kBlank ? 0 : band.strides[layers[k]];
            }
            packed.pInks[3] = m_blank.data();
            packed.strides[3] = 0;
            packed.nRowBytes = band.nPackedBytes;
            return packed;
        };
        // The reductions are independent: black's and the extra inks' run beside cyan's,
        // magenta's and yellow's, their rows kept and joined in order after.
        const PackedCompositeReducer::PackedRows packed = packedOf(m_inks[0], m_inks[1], m_inks[2]);
        const std::size_t nRowBytes = std::size_t{m_size.nWidth} * 3;
        std::vector<std::vector<std::uint8_t>> rows(2 + m_spotReducers.size());
        const auto keep = [&rows, nRowBytes](std::size_t nPart) {
            return [&rows, nPart, nRowBytes](const std::uint8_t* pRow) {
                rows[nPart].insert(rows[nPart].end(), pRow, pRow + nRowBytes);
            };
        };
        std::future<void> others = std::async(std::launch::async, [&] {
            m_black.AddRows(band.nRows, packedOf(m_inks[3], kBlank, kBlank), keep(1));
            for (std::size_t s = 0; s < m_spotReducers.size(); ++s) {
                const auto nLayer = static_cast<std::uint32_t>(m_spots.Spots()[s].nLayer);
                m_spotReducers[s]->AddRows(band.nRows, packedOf(nLayer, kBlank, kBlank),
                                           keep(2 + s));
            }
        });
        m_cmy.AddRows(band.nRows, packed, keep(0));
        others.get();
        for (std::size_t p = 0; p < rows.size(); ++p)
            for (std::size_t i = 0; i < rows[p].size(); i += nRowBytes)
                m_rows.Add(p, rows[p].data() + i, 3);
    }

private:
    // The "light" of a primary with neither ink, its own, black, both: 255 under any ink, so
    // that the reducer counts the inked dots once (its cheaper path); black is a blank layer.
    static constexpr std::array<std::uint8_t, 4> kInked{0, 255, 255, 255};
    static constexpr std::uint32_t kBlank = ~0u;

    PrnHeader m_header;
    InkLayers m_inks;
    PreviewSize m_size;
    const ProofTransform& m_proof;
    const SpotInks& m_spots;
    ImageRows& m_out;
    PackedCompositeReducer m_cmy, m_black;
    std::vector<std::unique_ptr<PackedCompositeReducer>> m_spotReducers;
    MeanInkRows m_rows;
    std::unique_ptr<ReducedProof> m_decoded;
    std::vector<std::uint8_t> m_blank;
};

} // namespace

std::unique_ptr<BandSink> BandSink::ForProof(const PrnHeader& h, const InkLayers& inks,
                                             PreviewSize size, bool bPacked,
                                             const ProofTransform& proof, const SpotInks& spots,
                                             ImageRows& out) {
    if (size.nWidth == h.nWidth && size.nHeight == h.nHeight)
        return std::make_unique<FullSizeProof>(h, inks, proof, spots, out);
    if (bPacked) return std::make_unique<PackedProof>(h, inks, size, proof, spots, out);
    return std::make_unique<ReducedProof>(h, inks, size, proof, spots, out);
}
