#include "cli/TwoLightMeans.h"

#include "cli/LaneFold.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TINTARIUM_TWO_LIGHT_AVX512 1
#endif

namespace {

#if defined(TINTARIUM_TWO_LIGHT_AVX512)
const bool kHaveAvx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");

// Eight pixels a step (the masked forms of the intrinsics, all lanes on, keep the compiler from
// warning of the undefined merge source of the unmasked ones), one primary a vector gathered from
// the pixels' lanes. A pixel's sum of light is below 2^53, so it is exact in a double; the mean's
// floating estimate is exact unless it lies within a hair of a half, and those few are worked out
// exactly.
__attribute__((target("avx512f,avx512dq"))) std::size_t
MeansAvx512(const AreaGrid& grid, std::uint64_t nNeither, std::uint64_t nInked,
            const std::uint64_t* pSums, std::size_t nPixels, std::uint8_t* pRgb) {
    const __m512d vBase = _mm512_set1_pd(static_cast<double>(nNeither * grid.Area()));
    const __m512d vSlope =
        _mm512_set1_pd(static_cast<double>(nInked) - static_cast<double>(nNeither));
    const __m512d vInverse = _mm512_set1_pd(1.0 / static_cast<double>(grid.Area()));
    const __m512d vHalf = _mm512_set1_pd(0.5);
    const __m512d vLow = _mm512_set1_pd(1e-6), vHigh = _mm512_set1_pd(1 - 1e-6);
    const __m512d vTop = _mm512_set1_pd(256);
    const __m512i vIndex = _mm512_setr_epi64(0, 8, 16, 24, 32, 40, 48, 56);
    static_assert(kFoldLanes == 8, "the gather steps a pixel's eight lanes");
    std::size_t p = 0;
    for (; p + 8 <= nPixels; p += 8) {
        std::uint8_t channels[3][8];
        for (int c = 0; c < 3; ++c) {
            const __m512i vCount = _mm512_mask_i64gather_epi64(_mm512_setzero_si512(), 0xFF, vIndex,
                                                               pSums + p * kFoldLanes + c, 8);
            const __m512d vSum = _mm512_fmadd_pd(vSlope, _mm512_cvtepu64_pd(vCount), vBase);
            const __m512d vMean = _mm512_fmadd_pd(vSum, vInverse, vHalf);
            const __m512d vFloor =
                _mm512_maskz_roundscale_pd(0xFF, vMean, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
            const __m512d vFraction = _mm512_sub_pd(vMean, vFloor);
            const __mmask8 nDoubtful = _mm512_cmp_pd_mask(vFraction, vLow, _CMP_LE_OQ) |
                                       _mm512_cmp_pd_mask(vFraction, vHigh, _CMP_GE_OQ) |
                                       _mm512_cmp_pd_mask(vMean, vTop, _CMP_GE_OQ);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(channels[c]),
                             _mm512_maskz_cvtepi64_epi8(0xFF, _mm512_cvttpd_epi64(vFloor)));
            for (unsigned n = nDoubtful; n != 0; n &= n - 1) {
                const std::uint64_t nCount = pSums[(p + __builtin_ctz(n)) * kFoldLanes + c];
                channels[c][__builtin_ctz(n)] =
                    grid.Mean(nNeither * (grid.Area() - nCount) + nInked * nCount);
            }
        }
        for (int n = 0; n < 8; ++n)
            for (int c = 0; c < 3; ++c)
                pRgb[3 * (p + n) + c] = channels[c][n];
    }
    return p;
}
#endif

} // namespace

void TwoLightMeansPlain(const AreaGrid& grid, std::uint64_t nNeither, std::uint64_t nInked,
                        const std::uint64_t* pSums, std::size_t nPixels, std::uint8_t* pRgb) {
    const std::uint64_t nArea = grid.Area();
    for (std::size_t p = 0; p < nPixels; ++p)
        for (int c = 0; c < 3; ++c) {
            const std::uint64_t nCount = pSums[p * kFoldLanes + c];
            if (grid.SumsFit64()) {
                pRgb[3 * p + c] = grid.Mean(nNeither * (nArea - nCount) + nInked * nCount);
                continue;
            }
            using Wide = unsigned __int128;
            pRgb[3 * p + c] = grid.Mean(Wide{nNeither} * (nArea - nCount) + Wide{nInked} * nCount);
        }
}

void TwoLightMeans(const AreaGrid& grid, std::uint64_t nNeither, std::uint64_t nInked,
                   const std::uint64_t* pSums, std::size_t nPixels, std::uint8_t* pRgb) {
    std::size_t nDone = 0;
#if defined(TINTARIUM_TWO_LIGHT_AVX512)
    // Exact in doubles: every sum of light, at most 255 x the area, below 2^53.
    if (kHaveAvx512 && grid.Area() < (std::uint64_t{1} << 53) / 256)
        nDone = MeansAvx512(grid, nNeither, nInked, pSums, nPixels, pRgb);
#endif
    TwoLightMeansPlain(grid, nNeither, nInked, pSums + nDone * kFoldLanes, nPixels - nDone,
                       pRgb + 3 * nDone);
}
