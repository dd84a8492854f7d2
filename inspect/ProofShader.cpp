/*
 * Turns a job's dot rows into proof colours for the plates a PlateSet shows. The constructor puts
 * each visible layer below 4 into the slot of its ink role, and any slot holding a negative layer
 * reads as a blank row. Rows arrive through ReadRows, which uses per-thread scratch. They are then
 * coloured by the code table at low depths, or through the caller's cache at 8 bits. Key names
 * results by the colours' id and the four slot layers.
 */
#include "inspect/ProofShader.h"

#include <algorithm>
#include <vector>

namespace {

// Per thread, room for the dot values of each ink's row, a row of CMYK and its colours.
struct ProofScratch {
    // One buffer per ink slot; ShadeSampled also reuses values[0] for every ink.
    std::vector<std::uint8_t> values[4];
    std::vector<std::uint8_t> cmyk;
};

ProofScratch& Scratch() {
    // With thread_local storage, concurrent threads never share buffers. A pointer into them stays
    // valid only until the same thread grows that vector again.
    thread_local ProofScratch s_scratch;
    return s_scratch;
}

std::uint8_t* Room(std::vector<std::uint8_t>& v, std::size_t n) {
    // Buffers only grow, so repeated rows reuse their memory.
    if (v.size() < n) v.resize(n);
    return v.data();
}

// A row of no ink.
const std::uint8_t* Blank(int n) {
    thread_local std::vector<std::uint8_t> s_blank;
    // Buffers only grow, and new elements are zero, so every byte stays no ink.
    if (s_blank.size() < static_cast<std::size_t>(n))
        s_blank.resize(static_cast<std::size_t>(n), 0);
    return s_blank.data();
}

} // namespace

ProofShader::ProofShader(std::shared_ptr<const ProofColours> colours, const PlateSet& plates)
    : m_colours(std::move(colours)) {
    const InkOrder& order = plates.Order();
    for (int nLayer : plates.Visible())
        if (nLayer < 4) m_layers[static_cast<std::size_t>(order.RoleOf(nLayer))] = nLayer;
}

std::string ProofShader::Key() const {
    // Because the key carries the colours' id, a cached result keyed by it no longer matches once
    // the colours change.
    std::string sKey = "proof " + std::to_string(m_colours->Id());
    for (int nLayer : m_layers)
        sKey += ' ' + std::to_string(nLayer);
    return sKey;
}

void ProofShader::ReadRows(const InspectedJob& job, int y, int x0, int n,
                           const std::uint8_t* (&rows)[4]) const {
    ProofScratch& s = Scratch();
    for (std::size_t i = 0; i < 4; ++i) {
        const int nLayer = m_layers[i];
        // Only a stored job is handed a scratch buffer. Either way, rows[i] is the pointer Row
        // returns.
        rows[i] = nLayer < 0
                      ? Blank(n)
                      : job.Row(nLayer, y, x0, n,
                                job.IsStored() ? Room(s.values[i], static_cast<std::size_t>(n))
                                               : nullptr);
    }
}

void ProofShader::ShadeRow(const InspectedJob& job, int y, int x0, int n, ProofCache& cache,
                           std::uint32_t* pOut) const {
    if (n <= 0) return;
    const std::uint8_t* rows[4] = {};
    ReadRows(job, y, x0, n, rows);
    const ProofColours& colours = *m_colours;
    // With a code table, each dot's four codes index the table directly, without the cache.
    if (colours.HasCodeTable()) {
        const std::uint8_t *pC = rows[0], *pM = rows[1], *pY = rows[2], *pK = rows[3];
        for (int x = 0; x < n; ++x)
            pOut[x] = colours.CodeColour(colours.CodeOf(pC[x]), colours.CodeOf(pM[x]),
                                         colours.CodeOf(pY[x]), colours.CodeOf(pK[x]));
        return;
    }
    // At 8 bits a dot's inks are its codes.
    std::uint8_t* pCmyk = Room(Scratch().cmyk, 4 * static_cast<std::size_t>(n));
    // Interleaves the four planar rows into four bytes per pixel.
    for (int x = 0; x < n; ++x)
        for (int i = 0; i < 4; ++i)
            pCmyk[4 * x + i] = rows[i][x];
    colours.ShadeInks(pCmyk, n, cache, pOut);
}

void ProofShader::ShadeSampled(const InspectedJob& job, int y, const int* pCols, int n,
                               ProofCache& cache, std::uint32_t* pOut) const {
    if (n <= 0) return;
    ProofScratch& s = Scratch();
    std::uint8_t* pCmyk = Room(s.cmyk, 4 * static_cast<std::size_t>(n));
    std::uint8_t* pValues = Room(s.values[0], static_cast<std::size_t>(n));
    for (int i = 0; i < 4; ++i) {
        const int nLayer = m_layers[static_cast<std::size_t>(i)];
        if (nLayer < 0) {
            for (int x = 0; x < n; ++x)
                pCmyk[4 * x + i] = 0;
            continue;
        }
        // Sharing one values buffer works because each ink is copied into pCmyk before the next
        // one is sampled.
        job.Sample(nLayer, y, pCols, n, pValues);
        for (int x = 0; x < n; ++x)
            pCmyk[4 * x + i] = pValues[x];
    }
    // Dot values of whole codes: their inks are those of the codes.
    m_colours->ShadeMeans(pCmyk, n, cache, pOut);
}

void ProofShader::InkRow(const InspectedJob& job, int y, int x0, int n, std::uint8_t* pCmyk) const {
    if (n <= 0) return;
    const std::uint8_t* rows[4] = {};
    ReadRows(job, y, x0, n, rows);
    for (int x = 0; x < n; ++x)
        for (int i = 0; i < 4; ++i)
            pCmyk[4 * x + i] = rows[i][x];
}

void ProofShader::InkLevelRow(const InkLevels& ink, int k, int j, int i0, int n,
                              std::uint8_t* pCmyk) const {
    if (n <= 0) return;
    for (int i = 0; i < 4; ++i) {
        const int nLayer = m_layers[static_cast<std::size_t>(i)];
        const std::uint8_t* pRow =
            nLayer < 0 ? Blank(i0 + n) : ink.Level(nLayer, k).ptr<std::uint8_t>(j);
        for (int x = 0; x < n; ++x)
            pCmyk[4 * x + i] = pRow[i0 + x];
    }
}
