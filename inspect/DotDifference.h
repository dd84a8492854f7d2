#pragma once
// What became of each dot between two jobs A and B aligned at their top-left dot. Codes of
// different depths are compared in ink, exactly (c_a x max_b == c_b x max_a); a dot one job lacks
// (outside its size, or on a layer it does not have) counts as blank. The four outcomes fit two
// bits, and OR-ing them joins them: only in A and only in B together read as changed.
#include <array>
#include <cstdint>

enum class DotChange : std::uint8_t { kSame = 0, kOnlyA = 1, kOnlyB = 2, kChanged = 3 };

class DotDifference {
public:
    // The depths of A and B in bits a dot (1, 2, 4 or 8; anything else is taken as 8).
    DotDifference(unsigned nBitsA, unsigned nBitsB);

    // The change at a dot whose values (as the reader decodes them) are a and b; 0 for a dot a
    // job lacks.
    DotChange Of(std::uint8_t a, std::uint8_t b) const {
        return static_cast<DotChange>(m_table[static_cast<std::size_t>(a) * 256 + b]);
    }
    // Dots [0, n) of a row: pA holds A's first nA dot values (nullptr with nA 0 for a row or
    // layer A lacks), pB B's first nB; pOut receives n DotChange values.
    void Row(const std::uint8_t* pA, int nA, const std::uint8_t* pB, int nB, int n,
             std::uint8_t* pOut) const;
    // True when equal dot values always mean the same ink (the depths are equal).
    bool SameDepth() const { return m_bSameDepth; }

private:
    std::array<std::uint8_t, 256 * 256> m_table{};
    bool m_bSameDepth = true;
};
