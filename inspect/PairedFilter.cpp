#include "inspect/PairedFilter.h"

#include "inspect/FixedTaps.h"
#include "platform/base/VectorLevel.h"

#include <algorithm>
#include <cstring>

#if defined(TINTARIUM_X86_VECTORS)
#include <immintrin.h>
#endif

namespace {

// As FilterColumnSums: column sums in 1/128 of a level, pixels in 1 / 2^kPixelShift of one.
constexpr unsigned kColumnShift = FixedTaps::kOneBits - 7;
constexpr unsigned kPixelShift = FixedTaps::kOneBits + 7;

// Per pair of taps, the weights of each pixel four times: one for each 32-bit lane it fills.
constexpr std::size_t kLanesPerPixel = 4;

// The paired pass of one vector level.
using PairedPass = void (*)(std::size_t, int, const std::uint16_t*, const std::uint32_t*,
                            const std::uint32_t*, const std::uint32_t*, std::uint32_t,
                            const std::uint32_t*, int, std::uint32_t*);

// The paired pass a pixel, a channel and a pair of taps at a time, in the 32-bit arithmetic of
// the vector one: its reference.
void PairedPlain(std::size_t nChannels, int nTaps, const std::uint16_t* pColumn,
                 const std::uint32_t* pStart, const std::uint32_t* pPaired,
                 const std::uint32_t* pInsideX, std::uint32_t nInsideY, const std::uint32_t* pBg,
                 int nPixels, std::uint32_t* pOut) {
    constexpr std::uint64_t kOneSquared = std::uint64_t{FixedTaps::kOne} * FixedTaps::kOne;
    constexpr std::uint32_t kHalf = 1u << (kPixelShift - 1);
    const std::size_t nPairs = static_cast<std::size_t>(std::max(nTaps, 0) + 1) / 2;
    const std::size_t nStride = (nPairs + 1) * 2 * kLanesPerPixel;
    for (std::size_t p = 0; p < static_cast<std::size_t>(std::max(nPixels, 0)); ++p) {
        const std::uint32_t* pW = pPaired + p / 2 * nStride + p % 2 * kLanesPerPixel;
        const std::uint32_t nShift = pW[nPairs * 2 * kLanesPerPixel];
        const std::uint64_t nBgShare =
            (kOneSquared - std::uint64_t{nInsideY} * pInsideX[p]) >> kColumnShift;
        std::uint32_t nPixel = 0xff000000u;
        for (std::size_t c = 0; c < 3; ++c) {
            std::uint32_t nSum = 0;
            for (std::size_t j = 0; j < nPairs; ++j) {
                const std::uint32_t nWeights = pW[j * 2 * kLanesPerPixel];
                const std::uint16_t* pTexel = pColumn + (pStart[p] + 2 * j) * nChannels + c;
                nSum += (nWeights & 0xffffu) * pTexel[0] + (nWeights >> 16) * pTexel[nChannels];
            }
            const std::uint32_t nValue =
                kHalf + static_cast<std::uint32_t>(pBg[c] * nBgShare) + (nSum << nShift);
            nPixel |= (nValue >> kPixelShift) << (8 * c);
        }
        pOut[p] = nPixel;
    }
}

#if defined(TINTARIUM_X86_VECTORS)
// The rounding half and the background's share of a pixel, per channel B, G, R.
TINTARIUM_TARGET_AVX2 TINTARIUM_INLINE_LOOP __m128i Start(std::uint32_t nInsideX,
                                                          std::uint32_t nInsideY,
                                                          const std::uint32_t* pBg) {
    constexpr std::uint64_t kOneSquared = std::uint64_t{FixedTaps::kOne} * FixedTaps::kOne;
    constexpr std::uint32_t kHalf = 1u << (kPixelShift - 1);
    const std::uint64_t nBgShare =
        (kOneSquared - std::uint64_t{nInsideY} * nInsideX) >> kColumnShift;
    const auto channel = [&](int c) {
        return static_cast<int>(kHalf + static_cast<std::uint32_t>(pBg[c] * nBgShare));
    };
    return _mm_setr_epi32(channel(0), channel(1), channel(2), 0);
}

// Two pixels' sums, the first in the low half: their start (rounding half and background) and
// nPairs pairs of taps from columns pP and pQ with the pairs' weights pW, then the pixels' shifts.
template <std::size_t C, int NP>
TINTARIUM_TARGET_AVX2 TINTARIUM_INLINE_LOOP __m256i TwoPixels(__m256i start, int nPairs,
                                                              const std::uint16_t* pP,
                                                              const std::uint16_t* pQ,
                                                              const std::uint32_t* pW,
                                                              __m256i shuffle) {
    const int n = NP > 0 ? NP : nPairs;
    __m256i sum = _mm256_setzero_si256();
    for (int j = 0; j < n; ++j) {
        const std::size_t nAt = static_cast<std::size_t>(2 * j) * C;
        const __m256i v = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pP + nAt))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(pQ + nAt)), 1);
        const __m256i w = _mm256_loadu_si256(
            reinterpret_cast<const __m256i*>(pW + static_cast<std::size_t>(j) * 8));
        sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_shuffle_epi8(v, shuffle), w));
    }
    // Halved weights are made whole again.
    const __m256i shift =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pW + static_cast<std::size_t>(n) * 8));
    return _mm256_add_epi32(start, _mm256_sllv_epi32(sum, shift));
}

template <std::size_t C, int NP>
TINTARIUM_TARGET_AVX2 void
PairedOf(int nPairs, const std::uint16_t* pColumn, const std::uint32_t* pStart,
         const std::uint32_t* pPaired, const std::uint32_t* pInsideX, std::uint32_t nInsideY,
         const std::uint32_t* pBg, int nPixels, std::uint32_t* __restrict pOut) {
    // Two texels' values, B, G, R of the first then of the second, made B0 B1 G0 G1 R0 R1 0 0,
    // so that one multiply-add by (w0, w1) pairs gives each channel's two taps.
    const __m128i half =
        C == 3 ? _mm_setr_epi8(0, 1, 6, 7, 2, 3, 8, 9, 4, 5, 10, 11, -1, -1, -1, -1)
               : _mm_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, -1, -1, -1, -1);
    const __m256i shuffle = _mm256_broadcastsi128_si256(half);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    // After the packs, pixel p's bytes B, G, R are lane 0, p + 1's lane 4, p + 2's lane 1 and
    // p + 3's lane 5.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 0, 0, 0, 0);
    const std::size_t nStride =
        (static_cast<std::size_t>(NP > 0 ? NP : nPairs) + 1) * 2 * kLanesPerPixel;
    constexpr int kHalf = 1 << (kPixelShift - 1);
    const __m256i halfOnly = _mm256_setr_epi32(kHalf, kHalf, kHalf, 0, kHalf, kHalf, kHalf, 0);
    const bool bRowInside = nInsideY == FixedTaps::kOne;
    const int nLast = nPixels - 1;
    const auto start = [&](int p, int q) TINTARIUM_TARGET_AVX2 __attribute__((always_inline)) {
        // Mostly both pixels lie wholly inside the job, with no background to add.
        if (bRowInside && pInsideX[p] == FixedTaps::kOne && pInsideX[q] == FixedTaps::kOne)
            return halfOnly;
        return _mm256_inserti128_si256(_mm256_castsi128_si256(Start(pInsideX[p], nInsideY, pBg)),
                                       Start(pInsideX[q], nInsideY, pBg), 1);
    };
    for (int p = 0; p < nPixels; p += 4) {
        // Past the last pixel, its copies (weightless in the paired layout) fill the vectors.
        const int p1 = std::min(p + 1, nLast), p2 = std::min(p + 2, nLast),
                  p3 = std::min(p + 3, nLast);
        const std::uint32_t* pW = pPaired + static_cast<std::size_t>(p / 2) * nStride;
        const __m256i a = TwoPixels<C, NP>(start(p, p1), nPairs, pColumn + pStart[p] * C,
                                           pColumn + pStart[p1] * C, pW, shuffle);
        const __m256i b = TwoPixels<C, NP>(start(p2, p3), nPairs, pColumn + pStart[p2] * C,
                                           pColumn + pStart[p3] * C, pW + nStride, shuffle);
        // Each channel is below 256 once shifted, so the saturating packs keep it whole.
        const __m256i words = _mm256_packus_epi32(_mm256_srli_epi32(a, kPixelShift),
                                                  _mm256_srli_epi32(b, kPixelShift));
        const __m256i bytes = _mm256_or_si256(_mm256_packus_epi16(words, words), alpha);
        const __m128i four = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bytes, order));
        if (p + 4 <= nPixels) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + p), four);
        } else {
            alignas(16) std::uint32_t last[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(last), four);
            std::copy(last, last + (nPixels - p), pOut + p);
        }
    }
}

template <std::size_t C>
TINTARIUM_TARGET_AVX2 void PairedC(int nPairs, const std::uint16_t* pColumn,
                                   const std::uint32_t* pStart, const std::uint32_t* pPaired,
                                   const std::uint32_t* pInsideX, std::uint32_t nInsideY,
                                   const std::uint32_t* pBg, int nPixels, std::uint32_t* pOut) {
    // Loops of a known length for the usual counts of taps.
    switch (nPairs) {
    case 1:
        return PairedOf<C, 1>(1, pColumn, pStart, pPaired, pInsideX, nInsideY, pBg, nPixels, pOut);
    case 2:
        return PairedOf<C, 2>(2, pColumn, pStart, pPaired, pInsideX, nInsideY, pBg, nPixels, pOut);
    case 3:
        return PairedOf<C, 3>(3, pColumn, pStart, pPaired, pInsideX, nInsideY, pBg, nPixels, pOut);
    default:
        return PairedOf<C, 0>(nPairs, pColumn, pStart, pPaired, pInsideX, nInsideY, pBg, nPixels,
                              pOut);
    }
}

// The pass of four pixels and two taps a step, for AVX2.
TINTARIUM_TARGET_AVX2 void PairedAvx2(std::size_t nChannels, int nTaps,
                                      const std::uint16_t* pColumn, const std::uint32_t* pStart,
                                      const std::uint32_t* pPaired, const std::uint32_t* pInsideX,
                                      std::uint32_t nInsideY, const std::uint32_t* pBg, int nPixels,
                                      std::uint32_t* pOut) {
    const int nPairs = (std::max(nTaps, 0) + 1) / 2;
    if (nChannels == 3)
        PairedC<3>(nPairs, pColumn, pStart, pPaired, pInsideX, nInsideY, pBg, nPixels, pOut);
    else
        PairedC<4>(nPairs, pColumn, pStart, pPaired, pInsideX, nInsideY, pBg, nPixels, pOut);
}
#endif

} // namespace

bool PairedFilterPays() {
    return ActiveVectorLevel() >= VectorLevel::kAvx2;
}

bool PairTapWeights(int nTaps, const std::uint16_t* pWeights, int nPixels,
                    std::vector<std::uint32_t>& paired) {
    const std::size_t nTapCount = static_cast<std::size_t>(std::max(nTaps, 0));
    const std::size_t nCount = static_cast<std::size_t>(std::max(nPixels, 0));
    const std::size_t nPairs = (nTapCount + 1) / 2;
    // A pixel with a weight of a whole kOne (within one texel) takes its weights halved and its
    // sum doubled, which holds them exactly when they are all even.
    std::vector<std::uint8_t> halved(nCount, 0);
    for (std::size_t p = 0; p < nCount; ++p) {
        const std::uint16_t* pW = pWeights + p * nTapCount;
        if (std::none_of(pW, pW + nTapCount, [](std::uint16_t w) { return w >= FixedTaps::kOne; }))
            continue;
        if (std::any_of(pW, pW + nTapCount,
                        [](std::uint16_t w) { return w > FixedTaps::kOne || w % 2 != 0; }))
            return false;
        halved[p] = 1;
    }
    // Per two pixels: per pair of taps eight weights, then eight shifts. Pixels in fours, those
    // past the last weightless.
    const std::size_t nStride = (nPairs + 1) * 2 * kLanesPerPixel;
    paired.assign((nCount + 3) / 4 * 2 * nStride, 0);
    for (std::size_t p = 0; p < nCount; ++p) {
        const std::size_t nBase = p / 2 * nStride + p % 2 * kLanesPerPixel;
        const std::uint32_t nShift = halved[p];
        for (std::size_t j = 0; j < nPairs; ++j) {
            const std::uint32_t w0 = pWeights[p * nTapCount + 2 * j] >> nShift;
            const std::uint32_t w1 =
                2 * j + 1 < nTapCount ? pWeights[p * nTapCount + 2 * j + 1] >> nShift : 0;
            std::fill_n(paired.begin() +
                            static_cast<std::ptrdiff_t>(nBase + j * 2 * kLanesPerPixel),
                        kLanesPerPixel, w0 | (w1 << 16));
        }
        std::fill_n(paired.begin() +
                        static_cast<std::ptrdiff_t>(nBase + nPairs * 2 * kLanesPerPixel),
                    kLanesPerPixel, nShift);
    }
    return true;
}

void FilterColumnSumsPaired(std::size_t nChannels, int nTaps, const std::uint16_t* pColumn,
                            const std::uint32_t* pStart, const std::uint32_t* pPaired,
                            const std::uint32_t* pInsideX, std::uint32_t nInsideY,
                            const std::uint32_t* pBackground, int nPixels, std::uint32_t* pOut) {
#if defined(TINTARIUM_X86_VECTORS)
    const PairedPass pass = Chosen<PairedPass>(PairedPlain, PairedAvx2);
#else
    const PairedPass pass = PairedPlain;
#endif
    pass(nChannels, nTaps, pColumn, pStart, pPaired, pInsideX, nInsideY, pBackground, nPixels,
         pOut);
}
