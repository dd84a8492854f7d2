/*
 * Turns the dot values of a job's visible plates into packed RGB pixels. The constructor chooses
 * the mode and precomputes everything per dot value. Four-colour composites go through
 * InkToLightTable, with the black value choosing the table; other plate sets multiply per-plate
 * light factors. When depth times plate count is at most 12 bits, every combination is shaded once
 * into a palette. ShadeRow and ShadeSampled fetch each plate's values into per-thread buffers and
 * pass them to ShadeRows, which takes the fastest path that applies.
 */
#include "inspect/DotShader.h"

#include "color/InkToLightTable.h"

#include <algorithm>

namespace {

// Combinations up to this many bits of codes get a palette (4096 entries, 16 KiB).
constexpr unsigned kMaxPaletteBits = 12;

} // namespace

DotShader::DotShader(const PlateSet& plates, unsigned nColorBit)
    : m_plates(plates.Visible()), m_nColorBit(nColorBit) {
    // Unsupported depths are taken as 8 bits, as DotDifference also does.
    if (!DotCodes::IsSupportedDepth(m_nColorBit)) m_nColorBit = 8;
    const unsigned nMaxCode = DotCodes::MaxCode(m_nColorBit);
    const unsigned nFull = DotCodes::ReadBackValue(m_nColorBit, nMaxCode);
    for (unsigned v = 0; v < 256; ++v)
        m_codeOf[v] = DotCodes::CodeOfDot(m_nColorBit, static_cast<std::uint8_t>(v));

    if (plates.IsFourColourComposite() && !plates.ShowsGrey()) {
        m_mode = Mode::FourColour;
        const InkOrder& order = plates.Order();
        m_nCyan = order.LayerOf(InkRole::Cyan);
        m_nMagenta = order.LayerOf(InkRole::Magenta);
        m_nYellow = order.LayerOf(InkRole::Yellow);
        m_nBlack = order.LayerOf(InkRole::Black);
    }

    // m_sKey records the depth, mode, ink order letters, and each visible plate with its colour.
    m_sKey = std::to_string(m_nColorBit) + (m_mode == Mode::FourColour ? "F" : "P") +
             plates.Order().Letters();
    m_codeFactors.resize(m_plates.size());
    m_averageFactors.resize(m_plates.size());
    for (std::size_t i = 0; i < m_plates.size(); ++i) {
        const Rgb8 colour = plates.ShowsGrey() ? Rgb8{0, 0, 0} : plates.Colour(m_plates[i]);
        m_sKey += ' ' + std::to_string(m_plates[i]) + ':' + std::to_string(colour.r) + ',' +
                  std::to_string(colour.g) + ',' + std::to_string(colour.b);
        const float channel[3] = {colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f};
        for (unsigned v = 0; v < 256; ++v) {
            // Code factors follow the dot's decoded code. Average factors treat the value linearly
            // up to the read-back of the full code, covering values that lie between codes. Each
            // factor is 1 with no ink and the plate's channel at full ink, so a plate with red 0
            // at full ink multiplies red by 0.
            const float fCode = static_cast<float>(m_codeOf[v]) / static_cast<float>(nMaxCode);
            const float fAverage =
                static_cast<float>(std::min(v, nFull)) / static_cast<float>(nFull);
            for (int c = 0; c < 3; ++c) {
                m_codeFactors[i].channel[c][v] = 1.0f - fCode + fCode * channel[c];
                m_averageFactors[i].channel[c][v] = 1.0f - fAverage + fAverage * channel[c];
            }
        }
    }

    // 1-bit with 4 plates gives 4 bits and 16 entries, and 2-bit with 6 plates gives 12 bits and
    // 4096 entries. 8-bit with two plates needs 16 bits, so it gets no palette.
    const unsigned nBits = m_nColorBit * static_cast<unsigned>(m_plates.size());
    if (nBits <= kMaxPaletteBits) {
        m_palette.resize(std::size_t{1} << nBits);
        m_paletteBits.resize(m_plates.size());
        for (std::size_t i = 0; i < m_plates.size(); ++i)
            for (unsigned v = 0; v < 256; ++v)
                m_paletteBits[i][v] = static_cast<std::uint16_t>(m_codeOf[v] << (m_nColorBit * i));
        std::uint8_t values[PlateSet::kMaxPlates] = {};
        for (std::size_t index = 0; index < m_palette.size(); ++index) {
            for (std::size_t i = 0; i < m_plates.size(); ++i)
                values[i] = DotCodes::ReadBackValue(
                    m_nColorBit, static_cast<unsigned>(index >> (m_nColorBit * i)) & nMaxCode);
            // Every entry is shaded from the read-back value of each plate's code, so the palette
            // matches what ShadeDot gives for those values.
            m_palette[index] = ShadeDot(values);
        }
        if (m_nColorBit == 1 && m_plates.size() <= 4) m_oneBit.emplace(m_palette);
    }
}

std::uint32_t DotShader::Product(const PlateFactors* pFactors, const std::uint8_t* pValues) const {
    float light[3] = {255.0f, 255.0f, 255.0f};
    // Light starts at 255 per channel, and each plate's factor dims it; the result is rounded to
    // nearest.
    for (std::size_t i = 0; i < m_plates.size(); ++i)
        for (int c = 0; c < 3; ++c)
            light[c] *= pFactors[i].channel[c][pValues[i]];
    return Pack(static_cast<unsigned>(light[0] + 0.5f), static_cast<unsigned>(light[1] + 0.5f),
                static_cast<unsigned>(light[2] + 0.5f));
}

std::uint32_t DotShader::ShadeDot(const std::uint8_t* pValues) const {
    if (m_mode == Mode::FourColour) {
        // The black value picks a light table, which the cyan, magenta and yellow values then
        // index.
        const std::uint8_t* pLight = InkToLightTable::Get().UnderBlack(pValues[m_nBlack]);
        return Pack(pLight[pValues[m_nCyan]], pLight[pValues[m_nMagenta]],
                    pLight[pValues[m_nYellow]]);
    }
    return Product(m_codeFactors.data(), pValues);
}

std::uint32_t DotShader::ShadeAverage(const std::uint8_t* pValues) const {
    if (m_mode == Mode::FourColour) return ShadeDot(pValues);
    return Product(m_averageFactors.data(), pValues);
}

namespace {

// Per thread, room for the dot values of each plate's row read from a file.
std::uint8_t* PlateScratch(std::size_t nPlate, int n) {
    // Each thread has one buffer per plate slot, and buffers only grow.
    thread_local std::vector<std::uint8_t> s_scratch[PlateSet::kMaxPlates];
    std::vector<std::uint8_t>& scratch = s_scratch[nPlate];
    if (scratch.size() < static_cast<std::size_t>(n)) scratch.resize(static_cast<std::size_t>(n));
    return scratch.data();
}

} // namespace

void DotShader::ShadeRow(const InspectedJob& job, int y, int x0, int n, std::uint32_t* pOut) const {
    const std::size_t nPlates = m_plates.size();
    const std::uint8_t* rows[PlateSet::kMaxPlates] = {};
    for (std::size_t i = 0; i < nPlates; ++i)
        rows[i] = job.Row(m_plates[i], y, x0, n, job.IsStored() ? PlateScratch(i, n) : nullptr);
    ShadeRows(rows, n, pOut);
}

void DotShader::ShadeSampled(const InspectedJob& job, int y, const int* pCols, int n,
                             std::uint32_t* pOut) const {
    const std::size_t nPlates = m_plates.size();
    const std::uint8_t* rows[PlateSet::kMaxPlates] = {};
    for (std::size_t i = 0; i < nPlates; ++i) {
        std::uint8_t* pValues = PlateScratch(i, n);
        job.Sample(m_plates[i], y, pCols, n, pValues);
        rows[i] = pValues;
    }
    ShadeRows(rows, n, pOut);
}

void DotShader::ShadeRows(const std::uint8_t* const* rows, int n, std::uint32_t* pOut) const {
    const std::size_t nPlates = m_plates.size();
    if (nPlates == 0) {
        std::fill(pOut, pOut + n, Pack(255, 255, 255));
    } else if (!m_palette.empty()) {
        const std::uint32_t* pPalette = m_palette.data();
        const auto& bits = m_paletteBits;
        // Most of a row of 1-bit dots 32 at a time where the processor can; the rest below.
        const int nDone = m_oneBit ? m_oneBit->Shade(rows, static_cast<int>(nPlates), n, pOut) : 0;
        if (nPlates == 4) {
            // The four process plates, the common case, unrolled.
            const std::uint8_t *p0 = rows[0], *p1 = rows[1], *p2 = rows[2], *p3 = rows[3];
            for (int x = nDone; x < n; ++x)
                pOut[x] =
                    pPalette[bits[0][p0[x]] | bits[1][p1[x]] | bits[2][p2[x]] | bits[3][p3[x]]];
        } else {
            for (int x = nDone; x < n; ++x) {
                unsigned nIndex = 0;
                for (std::size_t i = 0; i < nPlates; ++i)
                    nIndex |= bits[i][rows[i][x]];
                pOut[x] = pPalette[nIndex];
            }
        }
    } else if (m_mode == Mode::FourColour) {
        const InkToLightTable& table = InkToLightTable::Get();
        const std::uint8_t* pC = rows[m_nCyan];
        const std::uint8_t* pM = rows[m_nMagenta];
        const std::uint8_t* pY = rows[m_nYellow];
        const std::uint8_t* pK = rows[m_nBlack];
        for (int x = 0; x < n; ++x) {
            const std::uint8_t* pLight = table.UnderBlack(pK[x]);
            pOut[x] = Pack(pLight[pC[x]], pLight[pM[x]], pLight[pY[x]]);
        }
    } else {
        std::uint8_t values[PlateSet::kMaxPlates];
        for (int x = 0; x < n; ++x) {
            for (std::size_t i = 0; i < nPlates; ++i)
                values[i] = rows[i][x];
            pOut[x] = Product(m_codeFactors.data(), values);
        }
    }
}
