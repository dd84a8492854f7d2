/*
 * Folds bit-sliced dot values into weighted per-pixel sums for kFoldLanes lanes at once. The words
 * are laid out by word, then slice, then lane, and slice b holds bit b of each dot's value, so
 * popcounts shifted by b add up the values. A FoldRow gives one mark per pixel start plus an end
 * mark. The counts before each mark and of the mark's own dot yield each pixel's dots, weighted by
 * nOutWidth less its short first and last dots, and then scaled into the sums by nFactor (and by
 * nNextFactor when pNextSums is given).
 */
#include "cli/LaneFold.h"

#include <bit>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Only enables compiling the vector path; kHaveAvx512Popcount still decides at run time whether
// that path is used.
#define TINTARIUM_LANE_FOLD_AVX512 1
#endif

namespace {

// One lane a pass, one slice at a time.
// Compiled twice, with and without the processor's popcount instruction, and picked when the
// program loads: the baseline instruction set has none.
template <int nSlices>
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("popcnt", "default")))
#endif
void FoldPlainOf(const std::uint64_t* pWords, int nLanes, const FoldRow& row, std::uint64_t nFactor,
                 std::uint64_t* pSums, std::uint64_t nNextFactor, std::uint64_t* pNextSums) {
    // Word w of slice b for lane q; lanes are innermost, so for a given w and b the words of all
    // lanes lie side by side.
    const auto wordAt = [&](std::uint32_t w, int b, int q) {
        return pWords[(std::size_t{w} * nSlices + b) * kFoldLanes + q];
    };
    for (int q = 0; q < nLanes; ++q) {
        std::uint64_t nWhole = 0; // the counts of the words before word w
        std::uint32_t w = 0;
        std::uint64_t nPrevBefore = 0, nPrevAt = 0; // of the mark before
        // There are nPixels + 1 marks: mark m opens pixel m, and the last one closes the final
        // pixel.
        for (std::size_t m = 0; m <= row.nPixels; ++m) {
            const FoldMark mark = row.pMarks[m];
            // w carries over from mark to mark, so each whole word is counted once per lane; this
            // needs the marks' nWord never to go backward.
            for (; w < mark.nWord; ++w)
                for (int b = 0; b < nSlices; ++b)
                    nWhole += static_cast<std::uint64_t>(std::popcount(wordAt(w, b, q))) << b;
            // The counts before the mark's dot and of the dot itself.
            std::uint64_t nBefore = nWhole, nAt = 0;
            for (int b = 0; b < nSlices; ++b) {
                nBefore += static_cast<std::uint64_t>(
                               std::popcount(wordAt(mark.nWord, b, q) & mark.nBelowMask))
                           << b;
                // The mark's own dot sits in word nBitWord at bit nBitShift, which may be a
                // different word from the one the mask applies to.
                nAt += ((wordAt(mark.nBitWord, b, q) >> mark.nBitShift) & 1u) << b;
            }
            if (m > 0) {
                // Pixel m - 1, from its first dot to this mark; the last pixel's last dot is the
                // end mark's.
                const std::size_t p = m - 1;
                const FoldColumn& col = row.pColumns[p];
                const std::uint64_t nLast = col.bSharesLast || m == row.nPixels ? nAt : 0;
                // The pixel's dots from the previous mark up to this one, plus this mark's dot
                // when the pixel shares it as its last.
                const std::uint64_t nDots = nBefore - nPrevBefore + (col.bSharesLast ? nAt : 0);
                // For example: 10 counted, nOutWidth 3, nFirstShort 1 with a first dot of 2, and
                // nLastShort 2 with a last dot of 1 give 30 - 2 - 2 = 26.
                const std::uint64_t nWeighted =
                    nDots * row.nOutWidth - col.nFirstShort * nPrevAt - col.nLastShort * nLast;
                pSums[p * kFoldLanes + q] += nFactor * nWeighted;
                if (pNextSums) pNextSums[p * kFoldLanes + q] += nNextFactor * nWeighted;
            }
            nPrevBefore = nBefore;
            nPrevAt = nAt;
        }
    }
}

#if defined(TINTARIUM_LANE_FOLD_AVX512)
// Tested once when the program starts; the vector path needs all three extensions.
const bool kHaveAvx512Popcount = __builtin_cpu_supports("avx512f") &&
                                 __builtin_cpu_supports("avx512dq") &&
                                 __builtin_cpu_supports("avx512vpopcntdq");

// a x b, of 32 by 32 bits where bNarrow.
template <bool bNarrow>
__attribute__((target("avx512f,avx512dq"), always_inline)) inline __m512i Multiply(__m512i a,
                                                                                   __m512i b) {
    // The narrow form multiplies the low 32 bits of each 64-bit element into a full 64-bit
    // product; the wide form keeps the low 64 bits of a full 64-by-64 product.
    return bNarrow ? _mm512_maskz_mul_epu32(0xFF, a, b) : _mm512_mullo_epi64(a, b);
}

// Every lane at once: a 512-bit vector holds one word of each of the eight lanes, and a slice's
// bits are summed most significant first, doubling as it goes, so no shift needs a constant.
// Narrow: every product fits 32 by 32 bits, and the one-step multiply serves.
template <int nSlices, bool bNarrow>
__attribute__((target("avx512f,avx512dq,avx512vpopcntdq"))) void
FoldAvx512Of(const std::uint64_t* pWords, const FoldRow& row, std::uint64_t nFactor,
             std::uint64_t* pSums, std::uint64_t nNextFactor, std::uint64_t* pNextSums) {
    const auto slice = [pWords](std::uint32_t w, int b) __attribute__((target("avx512f"))) {
        return _mm512_loadu_si512(pWords + (std::size_t{w} * nSlices + b) * kFoldLanes);
    };
    const __m512i vOutWidth = _mm512_set1_epi64(static_cast<long long>(row.nOutWidth));
    const __m512i vFactor = _mm512_set1_epi64(static_cast<long long>(nFactor));
    const __m512i vNextFactor = _mm512_set1_epi64(static_cast<long long>(nNextFactor));
    const __m512i vOne = _mm512_set1_epi64(1);
    __m512i vWhole = _mm512_setzero_si512();
    __m512i vPrevBefore = vWhole, vPrevAt = vWhole;
    std::uint32_t w = 0;
    for (std::size_t m = 0; m <= row.nPixels; ++m) {
        const FoldMark mark = row.pMarks[m];
        for (; w < mark.nWord; ++w) {
            // Horner form over the slices: with three slices c2, c1 and c0, the result is (c2 x 2
            // + c1) x 2 + c0 = 4 c2 + 2 c1 + c0.
            __m512i vWord = _mm512_popcnt_epi64(slice(w, nSlices - 1));
            for (int b = nSlices - 2; b >= 0; --b)
                vWord = _mm512_add_epi64(_mm512_add_epi64(vWord, vWord),
                                         _mm512_popcnt_epi64(slice(w, b)));
            vWhole = _mm512_add_epi64(vWhole, vWord);
        }
        const __m512i vBelow = _mm512_set1_epi64(static_cast<long long>(mark.nBelowMask));
        const __m128i vShift = _mm_cvtsi32_si128(static_cast<int>(mark.nBitShift));
        const auto below = [&](int b) __attribute__((target("avx512f,avx512vpopcntdq"))) {
            return _mm512_popcnt_epi64(_mm512_and_si512(slice(mark.nWord, b), vBelow));
        };
        const auto at = [&](int b) __attribute__((target("avx512f"))) {
            // Shifts every lane's word by nBitShift and keeps bit 0, which is the mark dot's bit
            // in slice b.
            return _mm512_and_si512(_mm512_maskz_srl_epi64(0xFF, slice(mark.nBitWord, b), vShift),
                                    vOne);
        };
        __m512i vBefore = below(nSlices - 1), vAt = at(nSlices - 1);
        for (int b = nSlices - 2; b >= 0; --b) {
            vBefore = _mm512_add_epi64(_mm512_add_epi64(vBefore, vBefore), below(b));
            vAt = _mm512_add_epi64(_mm512_add_epi64(vAt, vAt), at(b));
        }
        // vWhole is added after the doubling, so the whole-word counts, which are already
        // weighted, are not doubled again.
        vBefore = _mm512_add_epi64(vBefore, vWhole);
        if (m > 0) {
            const std::size_t p = m - 1;
            const FoldColumn& col = row.pColumns[p];
            const __m512i vZero = _mm512_setzero_si512();
            const __m512i vLast = col.bSharesLast || m == row.nPixels ? vAt : vZero;
            const __m512i vDots = _mm512_add_epi64(_mm512_sub_epi64(vBefore, vPrevBefore),
                                                   col.bSharesLast ? vAt : vZero);
            const __m512i vFirstShort = _mm512_set1_epi64(static_cast<long long>(col.nFirstShort));
            const __m512i vLastShort = _mm512_set1_epi64(static_cast<long long>(col.nLastShort));
            const __m512i vWeighted =
                _mm512_sub_epi64(_mm512_sub_epi64(Multiply<bNarrow>(vDots, vOutWidth),
                                                  Multiply<bNarrow>(vFirstShort, vPrevAt)),
                                 Multiply<bNarrow>(vLastShort, vLast));
            std::uint64_t* pSum = pSums + p * kFoldLanes;
            _mm512_storeu_si512(pSum, _mm512_add_epi64(_mm512_loadu_si512(pSum),
                                                       Multiply<bNarrow>(vFactor, vWeighted)));
            if (pNextSums) {
                std::uint64_t* pNext = pNextSums + p * kFoldLanes;
                _mm512_storeu_si512(pNext,
                                    _mm512_add_epi64(_mm512_loadu_si512(pNext),
                                                     Multiply<bNarrow>(vNextFactor, vWeighted)));
            }
        }
        vPrevBefore = vBefore;
        vPrevAt = vAt;
    }
}
#endif

} // namespace

void FoldLanesPlain(const std::uint64_t* pWords, int nSlices, int nLanes, const FoldRow& row,
                    std::uint64_t nFactor, std::uint64_t* pSums, std::uint64_t nNextFactor,
                    std::uint64_t* pNextSums) {
    // Any count other than 1, 2 or 3 takes the four-slice version.
    switch (nSlices) {
    case 1:
        return FoldPlainOf<1>(pWords, nLanes, row, nFactor, pSums, nNextFactor, pNextSums);
    case 2:
        return FoldPlainOf<2>(pWords, nLanes, row, nFactor, pSums, nNextFactor, pNextSums);
    case 3:
        return FoldPlainOf<3>(pWords, nLanes, row, nFactor, pSums, nNextFactor, pNextSums);
    default:
        return FoldPlainOf<4>(pWords, nLanes, row, nFactor, pSums, nNextFactor, pNextSums);
    }
}

void FoldLanes(const std::uint64_t* pWords, int nSlices, int nLanes, const FoldRow& row,
               std::uint64_t nFactor, std::uint64_t* pSums, std::uint64_t nNextFactor,
               std::uint64_t* pNextSums) {
#if defined(TINTARIUM_LANE_FOLD_AVX512)
    // The vector path always folds all kFoldLanes lanes, whatever nLanes says.
    if (kHaveAvx512Popcount) {
        // The largest weighted count of a pixel, (2^nSlices - 1) x its dots x nOutWidth, and the
        // factors within 32 bits: every product then fits the one-step multiply.
        const std::uint64_t k32 = std::uint64_t{1} << 32;
        // With 2 slices a dot counts up to 3, so a pixel of at most 1000 dots counts at most 3000.
        const std::uint64_t nMostCount = ((std::uint64_t{1} << nSlices) - 1) * row.nMostDots;
        // An nMostDots of 0 always takes the wide multiply.
        const bool bNarrow = row.nMostDots > 0 && row.nMostDots < k32 && nMostCount < k32 &&
                             nMostCount * row.nOutWidth < k32 && nFactor < k32 && nNextFactor < k32;
        // Picks the narrow or wide instantiation for the slice count that is given as the template
        // argument.
        const auto fold = [&]<int n>() {
            (bNarrow ? FoldAvx512Of<n, true> : FoldAvx512Of<n, false>)(pWords, row, nFactor, pSums,
                                                                       nNextFactor, pNextSums);
        };
        switch (nSlices) {
        case 1:
            return fold.template operator()<1>();
        case 2:
            return fold.template operator()<2>();
        case 3:
            return fold.template operator()<3>();
        default:
            return fold.template operator()<4>();
        }
    }
#endif
    // Reached when the processor lacks the three extensions or the vector path is not compiled in.
    FoldLanesPlain(pWords, nSlices, nLanes, row, nFactor, pSums, nNextFactor, pNextSums);
}

bool VectorLaneFoldAvailable() {
#if defined(TINTARIUM_LANE_FOLD_AVX512)
    return kHaveAvx512Popcount;
#else
    return false;
#endif
}
