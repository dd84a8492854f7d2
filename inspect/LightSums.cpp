/*
 * Keeps the light sums of a row of texels in three per-channel arrays, 32-bit or 64-bit as fixed
 * at construction. Each channel is filled in a set order: Start overwrites it with blank paper's
 * light times each texel's dots, then each Add accumulates one subset's counts times its weight.
 * Interleave finally writes the three channels as unsigned 64-bit triples.
 */
#include "inspect/LightSums.h"

#include "platform/base/VectorVariants.h"

#include <algorithm>

namespace {

template <typename T>
TINTARIUM_INLINE_LOOP void StartLoop(T* pSums, const std::uint32_t* pDots, std::int64_t nBlank,
                                     std::size_t n) {
    // The weight is converted once to the sum type; in the narrow case it is the caller's choice
    // of bNarrow that keeps every product and partial sum within 32 bits.
    const T nLight = static_cast<T>(nBlank);
    for (std::size_t t = 0; t < n; ++t)
        pSums[t] = static_cast<T>(pDots[t]) * nLight;
}

template <typename T>
TINTARIUM_INLINE_LOOP void AddLoop(T* pSums, const std::uint32_t* pCounts, std::int64_t nWeight,
                                   std::size_t n) {
    const T w = static_cast<T>(nWeight);
    for (std::size_t t = 0; t < n; ++t)
        pSums[t] += static_cast<T>(pCounts[t]) * w;
}

} // namespace

LightSums::LightSums(std::size_t nTexels, bool bNarrow) : m_nTexels(nTexels), m_bNarrow(bNarrow) {
    for (std::size_t c = 0; c < 3; ++c) {
        // Only the arrays of the chosen width are allocated; the other three stay empty and are
        // never touched.
        if (bNarrow)
            m_narrow[c].resize(nTexels);
        else
            m_wide[c].resize(nTexels);
    }
}

// Start overwrites the channel, so it must come before any Add to that channel.
void LightSums::Start(std::size_t c, const std::uint32_t* pDots, std::int64_t nBlank) {
    if (m_bNarrow)
        VectorVariants<&StartLoop<std::int32_t>>::Run(m_narrow[c].data(), pDots, nBlank, m_nTexels);
    else
        VectorVariants<&StartLoop<std::int64_t>>::Run(m_wide[c].data(), pDots, nBlank, m_nTexels);
}

void LightSums::Add(std::size_t c, const std::uint32_t* pCounts, std::int64_t nWeight) {
    if (m_bNarrow)
        VectorVariants<&AddLoop<std::int32_t>>::Run(m_narrow[c].data(), pCounts, nWeight,
                                                    m_nTexels);
    else
        VectorVariants<&AddLoop<std::int64_t>>::Run(m_wide[c].data(), pCounts, nWeight, m_nTexels);
}

namespace {

template <typename T>
void InterleaveOf(const std::array<std::vector<T>, 3>& sums, std::size_t n, std::uint64_t* pOut) {
    const T* p0 = sums[0].data();
    const T* p1 = sums[1].data();
    const T* p2 = sums[2].data();
    for (std::size_t t = 0; t < n; ++t) {
        // Inclusion and exclusion weights can be negative, so a sum may end below zero; it is
        // clamped to 0 before the unsigned conversion, which would otherwise wrap it to a huge
        // value.
        pOut[t * 3] = static_cast<std::uint64_t>(std::max<T>(p0[t], 0));
        pOut[t * 3 + 1] = static_cast<std::uint64_t>(std::max<T>(p1[t], 0));
        pOut[t * 3 + 2] = static_cast<std::uint64_t>(std::max<T>(p2[t], 0));
    }
}

} // namespace

void LightSums::Interleave(std::uint64_t* pOut) const {
    if (m_bNarrow)
        InterleaveOf(m_narrow, m_nTexels, pOut);
    else
        InterleaveOf(m_wide, m_nTexels, pOut);
}
