/*
 * Builds the lookup tables a proof uses, once per transform and depth: dot value to 8-bit ink, dot
 * value to code, and below 8 bits the colour of every code combination. Each instance takes a new
 * process-wide id, which ProofCache uses as its owner so results of different instances never mix.
 * The shading methods then send CMYK through the caller's cache.
 */
#include "inspect/ProofColours.h"

#include "inspect/ProofCache.h"
#include "prn/DotCodes.h"

#include <algorithm>
#include <atomic>

namespace {

// Ids start at 1, so none equals the 0 a fresh cache holds as its owner; fetch_add gives
// concurrent Make calls distinct ids.
std::atomic<std::uint64_t> s_nNextId{1};

// Pixels converted per step, so that the scratch stays on the stack.
constexpr int kChunk = 256;

} // namespace

unsigned ProofColours::DepthFor(unsigned nColorBit) {
    return DotCodes::IsSupportedDepth(nColorBit) ? nColorBit : 8;
}

std::shared_ptr<const ProofColours>
ProofColours::Make(std::shared_ptr<const ProofTransform> transform, unsigned nColorBit) {
    if (!transform) return nullptr;
    std::shared_ptr<ProofColours> colours(new ProofColours());
    colours->m_transform = std::move(transform);
    colours->m_nColorBit = DepthFor(nColorBit);
    colours->m_nId = s_nNextId.fetch_add(1);
    const unsigned nBits = colours->m_nColorBit;
    // Values above the full dot's value are clamped to it. With nFull 3, value 2 maps to (510 + 1)
    // / 3 = 170, because adding nFull / 2 rounds to nearest.
    const unsigned nFull = DotCodes::ReadBackValue(nBits, DotCodes::MaxCode(nBits));
    for (unsigned v = 0; v < 256; ++v) {
        colours->m_inkOf[v] =
            static_cast<std::uint8_t>((std::min(v, nFull) * 255 + nFull / 2) / nFull);
        colours->m_codeOf[v] = DotCodes::CodeOfDot(nBits, static_cast<std::uint8_t>(v));
    }
    if (nBits < 8) {
        // The table holds three bytes per code combination, and CodeColour indexes it by c, m, y
        // and k packed at nBits each.
        const std::vector<std::uint8_t> table = colours->m_transform->CodeTable(nBits);
        colours->m_codeColours.resize(table.size() / 3);
        for (std::size_t i = 0; i < colours->m_codeColours.size(); ++i)
            colours->m_codeColours[i] = 0xff000000u | (std::uint32_t{table[3 * i]} << 16) |
                                        (std::uint32_t{table[3 * i + 1]} << 8) | table[3 * i + 2];
    }
    return colours;
}

void ProofColours::ShadeMeans(const std::uint8_t* pValues, int n, ProofCache& cache,
                              std::uint32_t* pOut) const {
    std::uint8_t inks[4 * kChunk];
    for (int i0 = 0; i0 < n; i0 += kChunk) {
        // The last chunk may be shorter than kChunk.
        const int nStep = std::min(kChunk, n - i0);
        const std::uint8_t* pIn = pValues + 4 * static_cast<std::size_t>(i0);
        for (int i = 0; i < 4 * nStep; ++i)
            inks[i] = m_inkOf[pIn[i]];
        // Each chunk goes through the cache on its own, so inks never needs more than 4 x kChunk
        // bytes.
        cache.ToRgb(*m_transform, m_nId, inks, nStep, pOut + i0);
    }
}

void ProofColours::ShadeInks(const std::uint8_t* pCmyk, int n, ProofCache& cache,
                             std::uint32_t* pOut) const {
    cache.ToRgb(*m_transform, m_nId, pCmyk, n, pOut);
}
