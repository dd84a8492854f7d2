#include "inspect/StoredBitCounter.h"

#include "platform/base/VectorVariants.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// A byte lane holds the counts of at most this many rows (8 set bits each) before it is widened.
constexpr int kLaneRows = 31;

// The set bits of each byte of w, in that byte.
inline std::uint64_t ByteCounts(std::uint64_t w) {
    w = w - ((w >> 1) & 0x5555555555555555ull);
    w = (w & 0x3333333333333333ull) + ((w >> 2) & 0x3333333333333333ull);
    return (w + (w >> 4)) & 0x0f0f0f0f0f0f0f0full;
}

// Adds the byte counts of the AND of the planes' words [0, n) to the lanes; the plane count known
// to the compiler, so that the loop is one straight vectorisable pass. The words are read from
// the stored bytes as they lie.
template <int N>
TINTARIUM_INLINE_LOOP void AddAnded(const std::uint8_t* const* pp, std::size_t n,
                                    std::uint64_t* pLanes) {
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t w;
        std::memcpy(&w, pp[0] + 8 * i, 8);
        for (int p = 1; p < N; ++p) {
            std::uint64_t v;
            std::memcpy(&v, pp[p] + 8 * i, 8);
            w &= v;
        }
        pLanes[i] += ByteCounts(w);
    }
}

TINTARIUM_INLINE_LOOP void AddAndedLoop(int nPlanes, const std::uint8_t* const* pp, std::size_t n,
                                        std::uint64_t* pLanes) {
    switch (nPlanes) {
    case 1:
        return AddAnded<1>(pp, n, pLanes);
    case 2:
        return AddAnded<2>(pp, n, pLanes);
    case 3:
        return AddAnded<3>(pp, n, pLanes);
    case 4:
        return AddAnded<4>(pp, n, pLanes);
    case 5:
        return AddAnded<5>(pp, n, pLanes);
    case 6:
        return AddAnded<6>(pp, n, pLanes);
    case 7:
        return AddAnded<7>(pp, n, pLanes);
    case 8:
        return AddAnded<8>(pp, n, pLanes);
    default:
        return;
    }
}

// Widens n byte lanes into 32-bit counts.
TINTARIUM_INLINE_LOOP void WidenLoop(const std::uint8_t* pLanes, std::size_t n,
                                     std::uint32_t* pCounts) {
    for (std::size_t i = 0; i < n; ++i)
        pCounts[i] += pLanes[i];
}

} // namespace

StoredBitCounter::StoredBitCounter(int nPlanes, std::uint64_t nWidth, std::vector<unsigned> subsets)
    : m_nPlanes(nPlanes), m_nWidth(nWidth), m_nWords(static_cast<std::size_t>((nWidth + 63) / 64)),
      m_subsets(std::move(subsets)) {
    m_planes.assign(static_cast<std::size_t>(nPlanes) * m_nWords, 0);
    m_lanes.assign(m_subsets.size() * m_nWords, 0);
    m_bytes.assign(m_subsets.size() * m_nWords * 8, 0);
}

void StoredBitCounter::AddRow(const std::uint8_t* const* ppRows, std::size_t nBytes) {
    const std::size_t nWidthBytes = static_cast<std::size_t>((m_nWidth + 7) / 8);
    const std::size_t nHeld = std::min(nBytes, nWidthBytes);
    // Whole words are read where they lie; the rest of the row, with the bits past the width
    // cleared, from a copy padded with zeros.
    const std::size_t nWhole = nHeld / 8;
    for (int p = 0; p < m_nPlanes; ++p) {
        std::uint8_t* pTail = reinterpret_cast<std::uint8_t*>(
            m_planes.data() + static_cast<std::size_t>(p) * m_nWords);
        std::memset(pTail, 0, (m_nWords - nWhole) * 8);
        std::memcpy(pTail, ppRows[p] + nWhole * 8, nHeld - nWhole * 8);
        if (m_nWidth % 8 != 0 && nHeld == nWidthBytes)
            pTail[nWidthBytes - 1 - nWhole * 8] &=
                static_cast<std::uint8_t>(0xff00u >> (m_nWidth % 8));
    }
    for (std::size_t s = 0; s < m_subsets.size(); ++s) {
        const std::uint8_t* pWhole[8];
        const std::uint8_t* pTails[8];
        int n = 0;
        for (int p = 0; p < m_nPlanes; ++p)
            if ((m_subsets[s] >> p) & 1u) {
                pWhole[n] = ppRows[p];
                pTails[n++] = reinterpret_cast<const std::uint8_t*>(
                    m_planes.data() + static_cast<std::size_t>(p) * m_nWords);
            }
        std::uint64_t* pLanes = m_lanes.data() + s * m_nWords;
        VectorVariants<&AddAndedLoop>::Run(n, pWhole, nWhole, pLanes);
        VectorVariants<&AddAndedLoop>::Run(n, pTails, m_nWords - nWhole, pLanes + nWhole);
    }
    if (++m_nLaneRows == kLaneRows) WidenLanes();
}

void StoredBitCounter::WidenLanes() {
    // Byte lane b of word i is byte 8 i + b in memory: the lanes are the byte columns' counts.
    static_assert(std::endian::native == std::endian::little);
    VectorVariants<&WidenLoop>::Run(reinterpret_cast<const std::uint8_t*>(m_lanes.data()),
                                    m_lanes.size() * 8, m_bytes.data());
    std::fill(m_lanes.begin(), m_lanes.end(), 0);
    m_nLaneRows = 0;
    m_bWidened = true;
}

void StoredBitCounter::TexelCounts(std::size_t s, int k, std::uint32_t* pOut) {
    const std::size_t nPerTexel = std::size_t{1} << (k - 3);
    const std::size_t nColumns = static_cast<std::size_t>((m_nWidth + 7) / 8);
    if (nPerTexel == 1 && !m_bWidened) {
        // Texels one byte wide whose rows all fit the lanes: each lane is a texel's count.
        std::fill(pOut, pOut + nColumns, 0u);
        VectorVariants<&WidenLoop>::Run(
            reinterpret_cast<const std::uint8_t*>(m_lanes.data() + s * m_nWords), nColumns, pOut);
        return;
    }
    if (m_nLaneRows > 0) WidenLanes();
    const std::size_t nTexels = (nColumns + nPerTexel - 1) / nPerTexel;
    const std::uint32_t* pBytes = m_bytes.data() + s * m_nWords * 8;
    for (std::size_t t = 0; t < nTexels; ++t) {
        std::uint32_t n = 0;
        const std::size_t nEnd = std::min(nColumns, (t + 1) * nPerTexel);
        for (std::size_t c = t * nPerTexel; c < nEnd; ++c)
            n += pBytes[c];
        pOut[t] = n;
    }
}

void StoredBitCounter::Clear() {
    std::fill(m_lanes.begin(), m_lanes.end(), 0);
    if (m_bWidened) std::fill(m_bytes.begin(), m_bytes.end(), 0);
    m_nLaneRows = 0;
    m_bWidened = false;
}
