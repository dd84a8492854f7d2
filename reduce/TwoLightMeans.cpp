#include "reduce/TwoLightMeans.h"

#include "platform/base/VectorLevel.h"
#include "reduce/LaneFold.h"

#if defined(TINTARIUM_X86_VECTORS)
#include <immintrin.h>
#endif

namespace {

// The pixels [0, returned) a vector variant makes, from the start; the plain one makes none.
using MeanSteps = std::size_t (*)(const AreaGrid&, std::uint64_t, std::uint64_t,
                                  const std::uint64_t*, std::size_t, std::uint8_t*);

std::size_t NoSteps(const AreaGrid&, std::uint64_t, std::uint64_t, const std::uint64_t*,
                    std::size_t, std::uint8_t*) {
    return 0;
}

#if defined(TINTARIUM_X86_VECTORS)
// The first four lanes of pixels p and p + 1.
TINTARIUM_TARGET_AVX512 TINTARIUM_INLINE_LOOP __m512i LanesOfTwo(const std::uint64_t* pSums,
                                                                 std::size_t p) {
    const __m256i vFirst =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pSums + p * kFoldLanes));
    const __m256i vSecond =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pSums + (p + 1) * kFoldLanes));
    return _mm512_maskz_inserti64x4(0xFF, _mm512_castsi256_si512(vFirst), vSecond, 1);
}

// Eight pixels a step: their first four lanes loaded and moved into one vector a primary. The
// sums of light are integers below 2^53, so exact in doubles; the mean's rounding error (one
// multiply, one add) is far below the 1e-6 margin of doubt, and the few steps with a doubtful mean
// are worked out exactly, a pixel at a time. (The masked forms of the intrinsics, all lanes on,
// keep the compiler from warning of the undefined merge source of the unmasked ones.)
TINTARIUM_TARGET_AVX512 std::size_t MeansAvx512(const AreaGrid& grid, std::uint64_t nNeither,
                                                std::uint64_t nInked, const std::uint64_t* pSums,
                                                std::size_t nPixels, std::uint8_t* pRgb) {
    static_assert(kFoldLanes >= 4, "a pixel's first four lanes are loaded at once");
    const __m512d vBase = _mm512_set1_pd(static_cast<double>(nNeither * grid.Area()));
    const __m512d vSlope =
        _mm512_set1_pd(static_cast<double>(nInked) - static_cast<double>(nNeither));
    const __m512d vInverse = _mm512_set1_pd(1.0 / static_cast<double>(grid.Area()));
    const __m512d vHalf = _mm512_set1_pd(0.5);
    const __m512d vLow = _mm512_set1_pd(1e-6), vHigh = _mm512_set1_pd(1 - 1e-6);
    const __m512d vTop = _mm512_set1_pd(256);
    // Lanes 0 and 1 (or 2 and 3) of four pixels held two to a vector, then the halves of two such.
    const __m512i vFirstPair = _mm512_setr_epi64(0, 4, 8, 12, 1, 5, 9, 13);
    const __m512i vSecondPair = _mm512_setr_epi64(2, 6, 10, 14, 3, 7, 11, 15);
    const __m512i vLowHalves = _mm512_setr_epi64(0, 1, 2, 3, 8, 9, 10, 11);
    const __m512i vHighHalves = _mm512_setr_epi64(4, 5, 6, 7, 12, 13, 14, 15);
    // Red and green bytes interleaved, then blue put between them: 24 bytes of eight pixels.
    const __m128i vRedGreenFirst =
        _mm_setr_epi8(0, 1, -1, 2, 3, -1, 4, 5, -1, 6, 7, -1, 8, 9, -1, 10);
    const __m128i vBlueFirst =
        _mm_setr_epi8(-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1);
    const __m128i vRedGreenLast =
        _mm_setr_epi8(11, -1, 12, 13, -1, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i vBlueLast =
        _mm_setr_epi8(-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, -1, -1, -1, -1, -1, -1);
    std::size_t p = 0;
    for (; p + 8 <= nPixels; p += 8) {
        const __m512i v01 = LanesOfTwo(pSums, p), v23 = LanesOfTwo(pSums, p + 2);
        const __m512i v45 = LanesOfTwo(pSums, p + 4), v67 = LanesOfTwo(pSums, p + 6);
        const __m512i vLanes01Low = _mm512_permutex2var_epi64(v01, vFirstPair, v23);
        const __m512i vLanes01High = _mm512_permutex2var_epi64(v45, vFirstPair, v67);
        const __m512i vLane2Low = _mm512_permutex2var_epi64(v01, vSecondPair, v23);
        const __m512i vLane2High = _mm512_permutex2var_epi64(v45, vSecondPair, v67);
        const __m512i vCounts[3] = {
            _mm512_permutex2var_epi64(vLanes01Low, vLowHalves, vLanes01High),
            _mm512_permutex2var_epi64(vLanes01Low, vHighHalves, vLanes01High),
            _mm512_permutex2var_epi64(vLane2Low, vLowHalves, vLane2High)};
        __m128i vBytes[3];
        __mmask8 nDoubtful = 0;
        for (int c = 0; c < 3; ++c) {
            const __m512d vSum =
                _mm512_add_pd(_mm512_mul_pd(vSlope, _mm512_cvtepu64_pd(vCounts[c])), vBase);
            const __m512d vMean = _mm512_add_pd(_mm512_mul_pd(vSum, vInverse), vHalf);
            const __m512d vFloor =
                _mm512_maskz_roundscale_pd(0xFF, vMean, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
            const __m512d vFraction = _mm512_sub_pd(vMean, vFloor);
            nDoubtful |= _mm512_cmp_pd_mask(vFraction, vLow, _CMP_LE_OQ) |
                         _mm512_cmp_pd_mask(vFraction, vHigh, _CMP_GE_OQ) |
                         _mm512_cmp_pd_mask(vMean, vTop, _CMP_GE_OQ);
            vBytes[c] = _mm512_maskz_cvtepi64_epi8(0xFF, _mm512_cvttpd_epi64(vFloor));
        }
        std::uint8_t* pOut = pRgb + 3 * p;
        if (nDoubtful) {
            TwoLightMeansPlain(grid, nNeither, nInked, pSums + p * kFoldLanes, 8, pOut);
            continue;
        }
        const __m128i vRedGreen = _mm_unpacklo_epi8(vBytes[0], vBytes[1]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut),
                         _mm_or_si128(_mm_shuffle_epi8(vRedGreen, vRedGreenFirst),
                                      _mm_shuffle_epi8(vBytes[2], vBlueFirst)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pOut + 16),
                         _mm_or_si128(_mm_shuffle_epi8(vRedGreen, vRedGreenLast),
                                      _mm_shuffle_epi8(vBytes[2], vBlueLast)));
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
    // Exact in doubles: every sum of light, at most 255 x the area, below 2^53.
    if (grid.Area() < (std::uint64_t{1} << 53) / 256) {
#if defined(TINTARIUM_X86_VECTORS)
        const MeanSteps steps = Chosen<MeanSteps>(NoSteps, nullptr, MeansAvx512);
#else
        const MeanSteps steps = NoSteps;
#endif
        nDone = steps(grid, nNeither, nInked, pSums, nPixels, pRgb);
    }
    TwoLightMeansPlain(grid, nNeither, nInked, pSums + nDone * kFoldLanes, nPixels - nDone,
                       pRgb + 3 * nDone);
}
