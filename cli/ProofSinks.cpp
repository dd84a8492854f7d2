// The composite as a colour-managed proof: the four inks through an ICC output profile to sRGB.
// At full size each dot is its own colour (from a table of every code combination below eight
// bits a dot, through littleCMS on every core at eight); reduced, each plate's mean ink over a
// pixel, weighed as the previews weigh dots, is the CMYK that goes through the profile.
#include "cli/BandSink.h"

#include "color/ProofTransform.h"
#include "platform/base/ParallelRows.h"
#include "prn/DotCodes.h"
#include "reduce/AreaReducer.h"
#include "reduce/PackedCompositeReducer.h"

#include <array>
#include <deque>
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
                  ImageRows& out)
        : m_nBits(h.nColorBit), m_dots(h.nColorBit), m_inks(inks), m_proof(proof),
          m_nRowBytes(std::size_t{h.nWidth} * 3), m_out(out) {
        if (m_nBits < 8) m_table = proof.CodeTable(m_nBits);
    }
    void Add(const PrnBand& band) override {
        m_rgb.resize(band.nRows * m_nRowBytes);
        ForRowsWithScratch(
            band.nRows, m_nRowBytes * 4, [&] { return std::vector<std::uint8_t>(band.nWidth * 4); },
            [&](std::vector<std::uint8_t>& cmyk, std::size_t nBegin, std::size_t nEnd) {
                for (std::size_t i = nBegin; i < nEnd; ++i)
                    ProofRow(band, i, cmyk.data(), m_rgb.data() + i * m_nRowBytes);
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

    unsigned m_nBits;
    DotInks m_dots;
    InkLayers m_inks;
    const ProofTransform& m_proof;
    std::vector<std::uint8_t> m_table; // below eight bits: every combination's colour
    std::size_t m_nRowBytes;
    std::vector<std::uint8_t> m_rgb;
    ImageRows& m_out;
};

// Mean inks of a pixel, cyan, magenta and yellow from one reduction and black from another,
// joined a row at a time and proofed.
class MeanInkRows {
public:
    MeanInkRows(std::uint32_t nWidth, const ProofTransform& proof, ImageRows& out)
        : m_nWidth(nWidth), m_proof(proof), m_out(out), m_cmyk(std::size_t{nWidth} * 4),
          m_rgb(std::size_t{nWidth} * 3) {}
    // A row of cyan, magenta, yellow means (3 bytes a pixel).
    void AddCmy(const std::uint8_t* pRow) { m_cmy.emplace_back(pRow, pRow + m_nWidth * 3); }
    // The same row's black means, nStep bytes apart.
    void AddBlack(const std::uint8_t* pRow, std::size_t nStep) {
        const std::vector<std::uint8_t>& cmy = m_cmy.front();
        for (std::size_t x = 0; x < m_nWidth; ++x) {
            m_cmyk[4 * x] = cmy[3 * x];
            m_cmyk[4 * x + 1] = cmy[3 * x + 1];
            m_cmyk[4 * x + 2] = cmy[3 * x + 2];
            m_cmyk[4 * x + 3] = pRow[nStep * x];
        }
        m_cmy.pop_front();
        m_proof.CmykToRgb(m_cmyk.data(), m_rgb.data(), m_nWidth);
        m_out.Row(m_rgb.data());
    }

private:
    std::size_t m_nWidth;
    const ProofTransform& m_proof;
    ImageRows& m_out;
    std::deque<std::vector<std::uint8_t>> m_cmy; // rows whose black is still to come
    std::vector<std::uint8_t> m_cmyk, m_rgb;
};

// Reduced from decoded dots: each plate's inks averaged over the pixel.
class ReducedProof : public BandSink {
public:
    ReducedProof(const PrnHeader& h, const InkLayers& inks, PreviewSize size,
                 const ProofTransform& proof, ImageRows& out)
        : m_dots(h.nColorBit), m_inks(inks),
          m_cmy(h.nWidth, h.nHeight, size.nWidth, size.nHeight, 3),
          m_black(h.nWidth, h.nHeight, size.nWidth, size.nHeight, 1),
          m_rows(size.nWidth, proof, out) {}
    void Add(const PrnBand& band) override {
        const auto plane = [&](std::size_t i, AreaReducer::StripeRow& row, int nPlane, int nInk) {
            const std::uint8_t* p = band.Row(m_inks[static_cast<std::size_t>(nInk)], i);
            std::uint8_t* pOut = row.scratch[nPlane];
            for (std::uint32_t x = row.nBegin; x < row.nEnd; ++x)
                pOut[x - row.nBegin] = m_dots.ink[p[x]];
            row.planes[nPlane] = pOut;
        };
        m_cmy.AddPlanes(
            band.nRows,
            [&](std::size_t i, AreaReducer::StripeRow& row) {
                for (int c = 0; c < 3; ++c)
                    plane(i, row, c, c);
            },
            [&](const std::uint8_t* pRow) { m_rows.AddCmy(pRow); });
        m_black.AddPlanes(
            band.nRows, [&](std::size_t i, AreaReducer::StripeRow& row) { plane(i, row, 0, 3); },
            [&](const std::uint8_t* pRow) { m_rows.AddBlack(pRow, 1); });
    }

private:
    DotInks m_dots;
    InkLayers m_inks;
    AreaReducer m_cmy, m_black;
    MeanInkRows m_rows;
};

// Reduced from the stored bits of one bit a dot: the counting of the unproofed preview, once
// with each primary's "light" its own ink (cyan, magenta, yellow means) and once with it the
// black ink (black's mean); a band that comes decoded goes through ReducedProof.
class PackedProof : public BandSink {
public:
    PackedProof(const PrnHeader& h, const InkLayers& inks, PreviewSize size,
                const ProofTransform& proof, ImageRows& out)
        : m_header(h), m_inks(inks), m_size(size), m_proof(proof), m_out(out),
          m_cmy(h.nWidth, h.nHeight, size.nWidth, size.nHeight, {0, 255, 0, 255}),
          m_black(h.nWidth, h.nHeight, size.nWidth, size.nHeight, {0, 0, 255, 255}),
          m_rows(size.nWidth, proof, out) {}
    void Add(const PrnBand& band) override {
        if (band.nPackedBits != 1) {
            if (!m_decoded)
                m_decoded =
                    std::make_unique<ReducedProof>(m_header, m_inks, m_size, m_proof, m_out);
            m_decoded->Add(band);
            return;
        }
        PackedCompositeReducer::PackedRows packed;
        for (std::size_t k = 0; k < 4; ++k) {
            packed.pInks[k] = band.Row(m_inks[k], 0);
            packed.strides[k] = band.strides[m_inks[k]];
        }
        packed.nRowBytes = band.nPackedBytes;
        m_cmy.AddRows(band.nRows, packed, [&](const std::uint8_t* pRow) { m_rows.AddCmy(pRow); });
        m_black.AddRows(band.nRows, packed,
                        [&](const std::uint8_t* pRow) { m_rows.AddBlack(pRow, 3); });
    }

private:
    PrnHeader m_header;
    InkLayers m_inks;
    PreviewSize m_size;
    const ProofTransform& m_proof;
    ImageRows& m_out;
    PackedCompositeReducer m_cmy, m_black;
    MeanInkRows m_rows;
    std::unique_ptr<ReducedProof> m_decoded;
};

} // namespace

std::unique_ptr<BandSink> BandSink::ForProof(const PrnHeader& h, const InkLayers& inks,
                                             PreviewSize size, bool bPacked,
                                             const ProofTransform& proof, ImageRows& out) {
    if (size.nWidth == h.nWidth && size.nHeight == h.nHeight)
        return std::make_unique<FullSizeProof>(h, inks, proof, out);
    if (bPacked) return std::make_unique<PackedProof>(h, inks, size, proof, out);
    return std::make_unique<ReducedProof>(h, inks, size, proof, out);
}
