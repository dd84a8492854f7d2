/*
 * Precomputes the DotChange for every pair of A and B dot values in a 256 x 256 table, so Of and
 * Row cost one lookup per dot. Row compares the part of a row both jobs have, then checks the part
 * only one job has against blank, and zeroes the rest.
 */
#include "inspect/DotDifference.h"

#include "prn/DotCodes.h"

#include <algorithm>
#include <cstring>

DotDifference::DotDifference(unsigned nBitsA, unsigned nBitsB) {
    if (!DotCodes::IsSupportedDepth(nBitsA)) nBitsA = 8;
    if (!DotCodes::IsSupportedDepth(nBitsB)) nBitsB = 8;
    m_bSameDepth = nBitsA == nBitsB;
    const unsigned nMaxA = DotCodes::MaxCode(nBitsA), nMaxB = DotCodes::MaxCode(nBitsB);
    for (unsigned a = 0; a < 256; ++a) {
        const unsigned ca = DotCodes::CodeOfDot(nBitsA, static_cast<std::uint8_t>(a));
        for (unsigned b = 0; b < 256; ++b) {
            const unsigned cb = DotCodes::CodeOfDot(nBitsB, static_cast<std::uint8_t>(b));
            DotChange change = DotChange::kSame;
            // Codes are compared as fractions of their depth's full code: 1-bit code 1 and 2-bit
            // code 3 both give 3, so they are the same ink.
            if (ca * nMaxB != cb * nMaxA)
                change = cb == 0 ? DotChange::kOnlyA
                                 : (ca == 0 ? DotChange::kOnlyB : DotChange::kChanged);
            m_table[a * 256 + b] = static_cast<std::uint8_t>(change);
        }
    }
}

void DotDifference::Row(const std::uint8_t* pA, int nA, const std::uint8_t* pB, int nB, int n,
                        std::uint8_t* pOut) const {
    if (n <= 0) return;
    nA = pA ? std::clamp(nA, 0, n) : 0;
    nB = pB ? std::clamp(nB, 0, n) : 0;
    const int nCommon = std::min(nA, nB);
    const std::uint8_t* pTable = m_table.data();
    int x = 0;
    // The word compare is used only at equal depths, where equal values always give kSame; at
    // different depths, equal values may differ in ink.
    if (m_bSameDepth) {
        // Mostly the rows agree: equal runs of eight dots are settled by one comparison.
        for (; x + 8 <= nCommon; x += 8) {
            std::uint64_t a = 0, b = 0;
            std::memcpy(&a, pA + x, 8);
            std::memcpy(&b, pB + x, 8);
            if (a == b) {
                std::memset(pOut + x, 0, 8);
                continue;
            }
            for (int i = x; i < x + 8; ++i)
                pOut[i] = pTable[pA[i] * 256u + pB[i]];
        }
    }
    for (; x < nCommon; ++x)
        pOut[x] = pTable[pA[x] * 256u + pB[x]];
    // Where only one job has the dot, the other's is blank.
    for (; x < nA; ++x)
        pOut[x] = pTable[pA[x] * 256u];
    for (; x < nB; ++x)
        pOut[x] = pTable[pB[x]];
    if (x < n) std::memset(pOut + x, 0, static_cast<std::size_t>(n - x));
}
