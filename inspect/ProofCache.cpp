/*
 * Keeps a direct-mapped cache from packed CMYK words to 0xffRRGGBB colours, with one entry per
 * hash slot, where later entries overwrite earlier ones. ToRgb answers hits at once and gathers
 * misses into member scratch buffers. It transforms all misses in one batch, then stores each
 * result and writes it out.
 */
#include "inspect/ProofCache.h"

#include "color/ProofTransform.h"

#include <cstring>

namespace {

std::uint32_t Slot(std::uint32_t nKey, unsigned nBits) {
    // Multiplies by a fixed odd constant and keeps the top nBits of the product, so with kSlotBits
    // 16 the shift is 16 and the slot is below 65536.
    return (nKey * 2654435761u) >> (32 - nBits);
}

} // namespace

void ProofCache::ToRgb(const ProofTransform& transform, std::uint64_t nOwnerId,
                       const std::uint8_t* pCmyk, int n, std::uint32_t* pOut) {
    if (n <= 0) return;
    // A new owner, or first use, clears every slot. Colour 0 marks an empty slot, and a stored
    // colour never has alpha 0.
    if (m_nOwner != nOwnerId || m_keys.empty()) {
        m_nOwner = nOwnerId;
        m_keys.assign(std::size_t{1} << kSlotBits, 0);
        m_colours.assign(std::size_t{1} << kSlotBits, 0);
    }
    m_missAt.clear();
    m_missCmyk.clear();
    for (int i = 0; i < n; ++i) {
        std::uint32_t nKey;
        // memcpy reads the four bytes as one word without needing any alignment.
        std::memcpy(&nKey, pCmyk + 4 * static_cast<std::size_t>(i), 4);
        const std::uint32_t nSlot = Slot(nKey, kSlotBits);
        if (m_colours[nSlot] != 0 && m_keys[nSlot] == nKey) {
            pOut[i] = m_colours[nSlot];
            continue;
        }
        m_missAt.push_back(i);
        m_missCmyk.insert(m_missCmyk.end(), pCmyk + 4 * static_cast<std::size_t>(i),
                          pCmyk + 4 * static_cast<std::size_t>(i) + 4);
    }
    if (m_missAt.empty()) return;
    m_missRgb.resize(m_missAt.size() * 3);
    transform.CmykToRgb(m_missCmyk.data(), m_missRgb.data(), m_missAt.size());
    for (std::size_t m = 0; m < m_missAt.size(); ++m) {
        const std::uint8_t* pRgb = m_missRgb.data() + 3 * m;
        const std::uint32_t nColour =
            0xff000000u | (std::uint32_t{pRgb[0]} << 16) | (std::uint32_t{pRgb[1]} << 8) | pRgb[2];
        std::uint32_t nKey;
        std::memcpy(&nKey, m_missCmyk.data() + 4 * m, 4);
        const std::uint32_t nSlot = Slot(nKey, kSlotBits);
        // When two misses in one call share a slot, the later one keeps the slot, but each still
        // gets its own colour in pOut.
        m_keys[nSlot] = nKey;
        m_colours[nSlot] = nColour;
        pOut[m_missAt[m]] = nColour;
    }
}
