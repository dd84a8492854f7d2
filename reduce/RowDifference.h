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

// Appends to `at` the dots x in [0, n) where pA[x] != pB[x], in order.
void FindDifferentValues(const std::uint8_t* pA, const std::uint8_t* pB, std::size_t n,
                         std::vector<int>& at);
// The same for the first nDots dots of two packed rows.
void FindDifferentBits(const std::uint8_t* pA, const std::uint8_t* pB, std::size_t nDots,
                       std::vector<int>& at);
// Appends the dots x in [nFrom, nTo) of a row that are inked (nonzero), in order.
void FindInkedValues(const std::uint8_t* p, std::size_t nFrom, std::size_t nTo,
                     std::vector<int>& at);
void FindSetBits(const std::uint8_t* p, std::size_t nFrom, std::size_t nTo, std::vector<int>& at);

// Whether dot x of a packed row is set.
inline bool BitAt(const std::uint8_t* p, std::size_t x) {
    return (p[x >> 3] >> (7 - (x & 7))) & 1u;
}

} // namespace RowDifference
