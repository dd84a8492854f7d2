#include "reduce/RowDifference.h"

#include "platform/base/VectorVariants.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

TINTARIUM_INLINE_LOOP std::uint64_t
CountDifferentValuesLoop(const std::uint8_t* pA, const std::uint8_t* pB, std::size_t n) {
    std::uint64_t nDifferent = 0;
    // Counted in 32 bits over blocks, so that the loop keeps many dots to a vector.
    for (std::size_t nBlock = 0; nBlock < n; nBlock += 1u << 30) {
        const std::size_t nEnd = std::min(n, nBlock + (std::size_t{1} << 30));
        std::uint32_t nBlockDifferent = 0;
        for (std::size_t x = nBlock; x < nEnd; ++x)
            nBlockDifferent += pA[x] != pB[x];
        nDifferent += nBlockDifferent;
    }
    return nDifferent;
}

TINTARIUM_INLINE_LOOP std::uint64_t SumValuesLoop(const std::uint8_t* p, std::size_t n) {
    std::uint64_t nSum = 0;
    // 2^24 values of up to 255 fit 32 bits.
    for (std::size_t nBlock = 0; nBlock < n; nBlock += 1u << 24) {
        const std::size_t nEnd = std::min(n, nBlock + (std::size_t{1} << 24));
        std::uint32_t nBlockSum = 0;
        for (std::size_t x = nBlock; x < nEnd; ++x)
            nBlockSum += p[x];
        nSum += nBlockSum;
    }
    return nSum;
}

TINTARIUM_INLINE_LOOP std::uint64_t CountSetBytesLoop(const std::uint8_t* p, std::size_t nBytes) {
    std::uint64_t nSet = 0;
    std::size_t i = 0;
    for (; i + 8 <= nBytes; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        nSet += static_cast<std::uint64_t>(std::popcount(w));
    }
    for (; i < nBytes; ++i)
        nSet += static_cast<std::uint64_t>(std::popcount(p[i]));
    return nSet;
}

// The first nDots dots' mask of the byte holding dot nDots & ~7 (the high bits hold the dots).
std::uint8_t LastByteMask(std::size_t nDots) {
    return static_cast<std::uint8_t>(0xFFu << (8 - (nDots & 7)));
}

std::uint64_t Load8(const std::uint8_t* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

} // namespace

namespace RowDifference {

std::uint64_t CountDifferentValues(const std::uint8_t* pA, const std::uint8_t* pB, std::size_t n) {
    return VectorVariants<&CountDifferentValuesLoop>::Run(pA, pB, n);
}

std::uint64_t SumValues(const std::uint8_t* p, std::size_t n) {
    return VectorVariants<&SumValuesLoop>::Run(p, n);
}

std::uint64_t CountSetBits(const std::uint8_t* p, std::size_t nDots) {
    const std::size_t nFull = nDots / 8;
    std::uint64_t nSet = VectorVariants<&CountSetBytesLoop>::Run(p, nFull);
    if (nDots & 7)
        nSet += static_cast<std::uint64_t>(
            std::popcount(static_cast<std::uint8_t>(p[nFull] & LastByteMask(nDots))));
    return nSet;
}

void FindDifferentValues(const std::uint8_t* pA, const std::uint8_t* pB, std::size_t n,
                         std::vector<int>& at) {
    std::size_t x = 0;
    // Equal runs of eight dots are passed over a word at a time.
    for (; x + 8 <= n; x += 8) {
        if (Load8(pA + x) == Load8(pB + x)) continue;
        for (std::size_t i = x; i < x + 8; ++i)
            if (pA[i] != pB[i]) at.push_back(static_cast<int>(i));
    }
    for (; x < n; ++x)
        if (pA[x] != pB[x]) at.push_back(static_cast<int>(x));
}

void FindDifferentBits(const std::uint8_t* pA, const std::uint8_t* pB, std::size_t nDots,
                       std::vector<int>& at) {
    const std::size_t nBytes = (nDots + 7) / 8;
    std::size_t i = 0;
    const auto addBits = [&](std::uint64_t nBits, std::size_t nFirstDot) {
        // nBits holds its first dot in bit 63.
        while (nBits) {
            const int n = std::countl_zero(nBits);
            const std::size_t x = nFirstDot + static_cast<std::size_t>(n);
            if (x < nDots) at.push_back(static_cast<int>(x));
            nBits &= ~(std::uint64_t{1} << (63 - n));
        }
    };
    for (; i + 8 <= nBytes; i += 8) {
        const std::uint64_t w = Load8(pA + i) ^ Load8(pB + i);
        if (w == 0) continue;
        addBits(__builtin_bswap64(w), i * 8);
    }
    for (; i < nBytes; ++i)
        addBits(static_cast<std::uint64_t>(pA[i] ^ pB[i]) << 56, i * 8);
}

void FindInkedValues(const std::uint8_t* p, std::size_t nFrom, std::size_t nTo,
                     std::vector<int>& at) {
    for (std::size_t x = nFrom; x < nTo; ++x)
        if (p[x]) at.push_back(static_cast<int>(x));
}

void FindSetBits(const std::uint8_t* p, std::size_t nFrom, std::size_t nTo, std::vector<int>& at) {
    for (std::size_t x = nFrom; x < nTo; ++x)
        if (BitAt(p, x)) at.push_back(static_cast<int>(x));
}

} // namespace RowDifference
