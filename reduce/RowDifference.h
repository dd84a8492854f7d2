#pragma once
// The loops two jobs' rows are compared with, over every dot: rows of 8-bit values, or of one bit
// a dot as stored (the first dot in the high bit of its byte). Padding bits beyond the last dot
// are never read as dots: the packed loops take a dot count.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace RowDifference {

// Dots among n whose values differ.
std::uint64_t CountDifferentValues(const std::uint8_t* pA, const std::uint8_t* pB, std::size_t n);
// The sum of n values.
std::uint64_t SumValues(const std::uint8_t* p, std::size_t n);
// The set bits among the first nDots dots of a packed row.
std::uint64_t CountSetBits(const std::uint8_t* p, std::size_t nDots);

// Bits that differ between words pA[i] and the word that starts nShift bits (0 to 63) into
// pB[i], pB[i + 1] (the first dot in the highest bit), for i in [0, n).
std::uint64_t CountDifferentShiftedWords(const std::uint64_t* pA, const std::uint64_t* pB,
                                         std::size_t n, unsigned nShift);
// The variant of it the vector level chooses, for callers that run it many times on short rows.
using ShiftedWordsCount = std::uint64_t (*)(const std::uint64_t*, const std::uint64_t*, std::size_t,
                                            unsigned);
ShiftedWordsCount ChosenShiftedWordsCount();

// Appends to `at` the dots x in [0, n) where pA[x] != pB[x], in order.
void FindDifferentValues(const std::uint8_t* pA, const std::uint8_t* pB, std::size_t n,
                         std::vector<int>& at);
// The same for the first nDots dots of two packed rows, adding the set bits of each to nSetA and
// nSetB on the way (one pass over both rows).
void FindDifferentBits(const std::uint8_t* pA, const std::uint8_t* pB, std::size_t nDots,
                       std::vector<int>& at, std::uint64_t& nSetA, std::uint64_t& nSetB);
// The runs of dots that differ among the first nDots dots of two packed rows, without listing
// each dot: a run ends where nReach dots in a row are alike, so that no two differing dots of a
// run are more than nReach apart. Adds the set bits of each row to nSetA and nSetB; `words` is
// scratch.
struct DotRun {
    int x0 = 0, x1 = 0; // the first and last differing dot
    std::uint64_t nDots = 0;
};
void FindDifferentRuns(const std::uint8_t* pA, const std::uint8_t* pB, std::size_t nDots,
                       int nReach, std::vector<std::uint64_t>& words, std::vector<DotRun>& runs,
                       std::uint64_t& nSetA, std::uint64_t& nSetB);

// Appends the dots x in [nFrom, nTo) of a row that are inked (nonzero), in order.
void FindInkedValues(const std::uint8_t* p, std::size_t nFrom, std::size_t nTo,
                     std::vector<int>& at);
void FindSetBits(const std::uint8_t* p, std::size_t nFrom, std::size_t nTo, std::vector<int>& at);

// The first nDots dots of a packed row as 8-bit values, nSet (1 to 255) for a set bit, into
// pOut, which holds nDots rounded up to a multiple of 8.
void UnpackBits(const std::uint8_t* p, std::size_t nDots, std::uint8_t* pOut, std::uint8_t nSet);

// Whether dot x of a packed row is set.
inline bool BitAt(const std::uint8_t* p, std::size_t x) {
    return (p[x >> 3] >> (7 - (x & 7))) & 1u;
}

} // namespace RowDifference
