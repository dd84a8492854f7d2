/*
 * Builds the difference levels in two passes. PlanFor uses the picture size, plate count and a
 * byte budget to pick the finest level whose whole chain of coarser levels fits. The constructor
 * allocates only that finest level, and AddRow ORs each dot row's per-plate changes into it.
 * Finish then derives every coarser level by OR-ing 2 x 2 blocks of the level below. Row and Texel
 * read any level, but levels above the first are empty until Finish has run.
 */
#include "inspect/DifferenceLevels.h"

#include "inspect/Overview.h"
#include "platform/base/CheckedSize.h"

#include <algorithm>
#include <cstring>

namespace {

// The coarsest level is the first k from 1 at which both sides shrink to a single texel, as
// LevelSize counts them.
int LastLevelOf(int nWidth, int nHeight) {
    int k = 1;
    while (LevelSize(nWidth, k) > 1 || LevelSize(nHeight, k) > 1)
        ++k;
    return k;
}

} // namespace

DifferenceLevels::Plan DifferenceLevels::PlanFor(int nWidth, int nHeight, int nPlates,
                                                 std::uint64_t nRoom) {
    Plan plan;
    if (nWidth <= 0 || nHeight <= 0 || nPlates <= 0 || nPlates > 8) return plan;
    const int nLast = LastLevelOf(nWidth, nHeight);
    // Each plate takes two bits, so up to four plates fill one byte and five to eight need two.
    const std::uint64_t nBytes = nPlates > 4 ? 2 : 1;
    // Levels are tried from finest to coarsest, and each candidate pays for itself and all coarser
    // levels, so the first one within nRoom is the finest that fits. If none fits, the plan keeps
    // nFirst 0.
    for (int k = 1; k <= nLast; ++k) {
        std::uint64_t nTexels = 0;
        for (int n = k; n <= nLast; ++n)
            nTexels += static_cast<std::uint64_t>(LevelSize(nWidth, n)) *
                       static_cast<std::uint64_t>(LevelSize(nHeight, n));
        // A product that overflows counts as UINT64_MAX, so it fails any smaller room.
        const std::uint64_t nNeeded = CheckedMul(nTexels, nBytes).value_or(UINT64_MAX);
        if (nNeeded > nRoom) continue;
        plan.nFirst = k;
        plan.nLast = nLast;
        plan.nBytes = nNeeded;
        break;
    }
    return plan;
}

// A plan that does not fit (nFirst 0) is raised to level 1, and nLast to at least that, so there
// is always one level. Only level m_nFirst is allocated here, zeroed; Finish fills the rest.
DifferenceLevels::DifferenceLevels(int nWidth, int nHeight, int nPlates, const Plan& plan)
    : m_nWidth(std::max(nWidth, 1)), m_nHeight(std::max(nHeight, 1)),
      m_nPlates(std::clamp(nPlates, 1, 8)), m_nBytes(m_nPlates > 4 ? 2 : 1),
      m_nFirst(std::max(plan.nFirst, 1)), m_nLast(std::max(plan.nLast, m_nFirst)) {
    m_levels.resize(static_cast<std::size_t>(m_nLast - m_nFirst + 1));
    m_levels[0].assign(static_cast<std::size_t>(Width(m_nFirst)) *
                           static_cast<std::size_t>(Height(m_nFirst)) *
                           static_cast<std::size_t>(m_nBytes),
                       0);
}

int DifferenceLevels::Width(int k) const {
    return LevelSize(m_nWidth, k);
}

int DifferenceLevels::Height(int k) const {
    return LevelSize(m_nHeight, k);
}

const std::uint8_t* DifferenceLevels::Row(int k, int j) const {
    // k must lie in [m_nFirst, m_nLast]. A coarser level read before Finish is still empty.
    const std::vector<std::uint8_t>& level = m_levels[static_cast<std::size_t>(k - m_nFirst)];
    return level.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(Width(k)) *
                              static_cast<std::size_t>(m_nBytes);
}

std::uint16_t DifferenceLevels::Texel(int k, int i, int j) const {
    const std::uint8_t* p = Row(k, j) + static_cast<std::size_t>(i) * m_nBytes;
    // Two-byte texels are little-endian: plates 0 to 3 sit in the low byte and 4 to 7 in the high
    // byte.
    return m_nBytes == 1 ? p[0] : static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint16_t DifferenceLevels::PlateBits(std::uint32_t nPlateMask) {
    std::uint16_t nBits = 0;
    for (int p = 0; p < 8; ++p)
        if (nPlateMask & (1u << p)) nBits = static_cast<std::uint16_t>(nBits | (3u << (2 * p)));
    return nBits;
}

void DifferenceLevels::AddRow(int y, const std::uint8_t* const* ppChanges, int n) {
    if (y < 0 || y >= m_nHeight) return;
    n = std::min(n, m_nWidth);
    // Dot row y falls in texel row y >> m_nFirst, so with m_nFirst 3, rows 8 to 15 OR into the
    // same texels. Since only OR is used, rows may come in any order.
    std::uint8_t* pRow = const_cast<std::uint8_t*>(Row(m_nFirst, y >> m_nFirst));
    const int k = m_nFirst;
    for (int p = 0; p < m_nPlates; ++p) {
        const std::uint8_t* pChanges = ppChanges[p];
        if (!pChanges) continue;
        // Plate p's two bits sit in byte p / 4 of each texel, shifted by 2 (p % 4): plate 5 uses
        // byte 1, bits 2 and 3.
        std::uint8_t* pByte = pRow + p / 4;
        const int nShift = 2 * (p % 4);
        int x = 0;
        while (x < n) {
            // Runs of unchanged dots are passed eight at a time.
            if (x + 8 <= n) {
                std::uint64_t nWord = 0;
                std::memcpy(&nWord, pChanges + x, 8);
                if (nWord == 0) {
                    x += 8;
                    continue;
                }
            }
            // A word holding any change, or a last stretch shorter than eight dots, is handled dot
            // by dot; dot x lands in texel x >> k.
            const int nEnd = std::min(n, x + 8);
            for (; x < nEnd; ++x)
                if (pChanges[x] != 0)
                    pByte[static_cast<std::size_t>(x >> k) * m_nBytes] |=
                        static_cast<std::uint8_t>(pChanges[x] << nShift);
        }
    }
}

void DifferenceLevels::Finish() {
    for (int k = m_nFirst + 1; k <= m_nLast; ++k) {
        std::vector<std::uint8_t>& level = m_levels[static_cast<std::size_t>(k - m_nFirst)];
        const int nW = Width(k), nH = Height(k);
        const int nFineW = Width(k - 1), nFineH = Height(k - 1);
        level.assign(static_cast<std::size_t>(nW) * static_cast<std::size_t>(nH) * m_nBytes, 0);
        for (int j = 0; j < nH; ++j) {
            std::uint8_t* pOut = level.data() + static_cast<std::size_t>(j) * nW * m_nBytes;
            // Each coarse texel ORs the up to 2 x 2 finer texels under it. The bounds on jj and on
            // the fine columns stop an odd last row or column from reading past the finer level.
            for (int jj = 2 * j; jj < std::min(2 * j + 2, nFineH); ++jj) {
                const std::uint8_t* pIn = Row(k - 1, jj);
                for (int ii = 0; ii < nFineW; ++ii)
                    for (int b = 0; b < m_nBytes; ++b)
                        pOut[static_cast<std::size_t>(ii >> 1) * m_nBytes + b] |=
                            pIn[static_cast<std::size_t>(ii) * m_nBytes + b];
            }
        }
    }
}
