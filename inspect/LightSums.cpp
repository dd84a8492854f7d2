#include "inspect/LightSums.h"

#include "platform/base/VectorVariants.h"

#include <algorithm>

namespace {

template <typename T>
TINTARIUM_INLINE_LOOP void StartLoop(T* pSums, const std::uint32_t* pDots, std::int64_t nBlank,
                                     std::size_t n) {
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
        if (bNarrow)
            m_narrow[c].resize(nTexels);
        else
            m_wide[c].resize(nTexels);
    }
}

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

void LightSums::Interleave(std::uint64_t* pOut) const {
    for (std::size_t t = 0; t < m_nTexels; ++t)
        for (std::size_t c = 0; c < 3; ++c) {
            const std::int64_t n = m_bNarrow ? m_narrow[c][t] : m_wide[c][t];
            pOut[t * 3 + c] = static_cast<std::uint64_t>(std::max<std::int64_t>(n, 0));
        }
}
