#include "reduce/LaneFold.h"

#include "platform/base/VectorVariants.h"

#include <bit>

#if defined(TINTARIUM_X86_VECTORS)
#include <immintrin.h>
#endif

namespace {

// One lane and one input a pass, one slice at a time.
template <int nSlices>
TINTARIUM_INLINE_LOOP void FoldPlainOf(const FoldInput& input, int nLanes, const FoldRow& row,
                                       std::uint64_t* pSums, std::uint64_t* pNextSums) {
    const auto wordAt = [&](std::uint32_t w, int b, int q) {
        return input.pWords[(std::size_t{w} * nSlices + b) * kFoldLanes + q];
    };
    for (int q = 0; q < nLanes; ++q) {
        std::uint64_t nWhole = 0; // the counts of the words before word w
        std::uint32_t w = 0;
        std::uint64_t nPrevBefore = 0, nPrevAt = 0; // of the mark before
        for (std::size_t m = 0; m <= row.nPixels; ++m) {
            const FoldMark mark = row.pMarks[m];
            for (; w < mark.nWord; ++w)
                for (int b = 0; b < nSlices; ++b)
                    nWhole += static_cast<std::uint64_t>(std::popcount(wordAt(w, b, q))) << b;
            // The counts before the mark's dot and of the dot itself.
            std::uint64_t nBefore = nWhole, nAt = 0;
            for (int b = 0; b < nSlices; ++b) {
                nBefore += static_cast<std::uint64_t>(
                               std::popcount(wordAt(mark.nWord, b, q) & mark.nBelowMask))
                           << b;
                nAt += ((wordAt(mark.nBitWord, b, q) >> mark.nBitShift) & 1u) << b;
            }
            if (m > 0) {
                // Pixel m - 1, from its first dot to this mark; the last pixel's last dot is the
                // end mark's.
                const std::size_t p = m - 1;
                const FoldColumn& col = row.pColumns[p];
                const std::uint64_t nLast = col.bSharesLast || m == row.nPixels ? nAt : 0;
                const std::uint64_t nDots = nBefore - nPrevBefore + (col.bSharesLast ? nAt : 0);
                const std::uint64_t nWeighted =
                    nDots * row.nOutWidth - col.nFirstShort * nPrevAt - col.nLastShort * nLast;
                pSums[p * kFoldLanes + q] += input.nFactor * nWeighted;
                if (pNextSums) pNextSums[p * kFoldLanes + q] += input.nNextFactor * nWeighted;
            }
            nPrevBefore = nBefore;
            nPrevAt = nAt;
        }
    }
}

TINTARIUM_INLINE_LOOP void FoldPlain(const FoldInput& input, int nLanes, const FoldRow& row,
                                     std::uint64_t* pSums, std::uint64_t* pNextSums) {
    switch (input.nSlices) {
    case 1:
        return FoldPlainOf<1>(input, nLanes, row, pSums, pNextSums);
    case 2:
        return FoldPlainOf<2>(input, nLanes, row, pSums, pNextSums);
    case 3:
        return FoldPlainOf<3>(input, nLanes, row, pSums, pNextSums);
    default:
        return FoldPlainOf<4>(input, nLanes, row, pSums, pNextSums);
    }
}

// The counts and the edge, a lane and an input at a time.
TINTARIUM_INLINE_LOOP void FoldBoth(const FoldInput& counts, const FoldInput& edge, int nLanes,
                                    const FoldRow& row, std::uint64_t* pSums,
                                    std::uint64_t* pNextSums) {
    if (counts.pWords) FoldPlain(counts, nLanes, row, pSums, pNextSums);
    if (edge.pWords) FoldPlain(edge, nLanes, row, pSums, pNextSums);
}

// Compiled for the baseline and, with the processor's popcount instruction, for AVX2: the
// baseline instruction set has none.
using PlainFold = VectorVariants<&FoldBoth>;

#if defined(TINTARIUM_X86_VECTORS)
#define TINTARIUM_AVX512 TINTARIUM_TARGET_AVX512 __attribute__((always_inline))

// The operations the fold needs on a vector of lanes, V: eight in 512 bits, or the first four in
// 256 bits where no more are counted (the narrower vectors go through more of the processor's
// ports at once).
struct EightLanes {
    using V = __m512i;
    static TINTARIUM_AVX512 __m512i Load(const std::uint64_t* p) { return _mm512_loadu_si512(p); }
    static TINTARIUM_AVX512 void Store(std::uint64_t* p, __m512i v) { _mm512_storeu_si512(p, v); }
    static TINTARIUM_AVX512 __m512i Set(std::uint64_t n) {
        return _mm512_set1_epi64(static_cast<long long>(n));
    }
    static TINTARIUM_AVX512 __m512i Add(__m512i a, __m512i b) { return _mm512_add_epi64(a, b); }
    static TINTARIUM_AVX512 __m512i Sub(__m512i a, __m512i b) { return _mm512_sub_epi64(a, b); }
    static TINTARIUM_AVX512 __m512i And(__m512i a, __m512i b) { return _mm512_and_si512(a, b); }
    static TINTARIUM_AVX512 __m512i Popcount(__m512i a) { return _mm512_popcnt_epi64(a); }
    // The masked forms, all lanes on, keep the compiler from warning of the unmasked ones'
    // undefined merge source.
    static TINTARIUM_AVX512 __m512i ShiftRight(__m512i a, __m128i n) {
        return _mm512_maskz_srl_epi64(0xFF, a, n);
    }
    template <bool bNarrow> static TINTARIUM_AVX512 __m512i Multiply(__m512i a, __m512i b) {
        return bNarrow ? _mm512_maskz_mul_epu32(0xFF, a, b) : _mm512_mullo_epi64(a, b);
    }
};
struct FourLanes {
    using V = __m256i;
    static TINTARIUM_AVX512 __m256i Load(const std::uint64_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static TINTARIUM_AVX512 void Store(std::uint64_t* p, __m256i v) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
    static TINTARIUM_AVX512 __m256i Set(std::uint64_t n) {
        return _mm256_set1_epi64x(static_cast<long long>(n));
    }
    static TINTARIUM_AVX512 __m256i Add(__m256i a, __m256i b) { return _mm256_add_epi64(a, b); }
    static TINTARIUM_AVX512 __m256i Sub(__m256i a, __m256i b) { return _mm256_sub_epi64(a, b); }
    static TINTARIUM_AVX512 __m256i And(__m256i a, __m256i b) { return _mm256_and_si256(a, b); }
    static TINTARIUM_AVX512 __m256i Popcount(__m256i a) { return _mm256_popcnt_epi64(a); }
    static TINTARIUM_AVX512 __m256i ShiftRight(__m256i a, __m128i n) {
        return _mm256_srl_epi64(a, n);
    }
    template <bool bNarrow> static TINTARIUM_AVX512 __m256i Multiply(__m256i a, __m256i b) {
        return bNarrow ? _mm256_mul_epu32(a, b) : _mm256_mullo_epi64(a, b);
    }
};

// Where one input stands along a row of pixels, every lane at once: a vector holds one word of
// each lane, and a slice's bits are summed most significant first, doubling as it goes, so no
// shift needs a constant.
template <class Op, int nSlices> struct LaneCounts {
    using V = typename Op::V;
    const std::uint64_t* pWords;
    V vWhole, vPrevBefore, vPrevAt; // before word w; before the last mark and at its dot
    V vBefore, vAt;                 // before this mark and at its dot

    TINTARIUM_AVX512 V Slice(std::uint32_t w, int b) const {
        return Op::Load(pWords + (std::size_t{w} * nSlices + b) * kFoldLanes);
    }
    TINTARIUM_AVX512 void AddWord(std::uint32_t w) {
        V vWord = Op::Popcount(Slice(w, nSlices - 1));
        for (int b = nSlices - 2; b >= 0; --b)
            vWord = Op::Add(Op::Add(vWord, vWord), Op::Popcount(Slice(w, b)));
        vWhole = Op::Add(vWhole, vWord);
    }
    // The counts before the mark's dot and of the dot itself, the last mark's kept.
    TINTARIUM_AVX512 void MoveTo(const FoldMark& mark, V vBelow, __m128i vShift) {
        const V vOne = Op::Set(1);
        const auto below = [&](int b) TINTARIUM_AVX512 {
            return Op::Popcount(Op::And(Slice(mark.nWord, b), vBelow));
        };
        const auto at = [&](int b) TINTARIUM_AVX512 {
            return Op::And(Op::ShiftRight(Slice(mark.nBitWord, b), vShift), vOne);
        };
        vPrevBefore = vBefore;
        vPrevAt = vAt;
        vBefore = below(nSlices - 1);
        vAt = at(nSlices - 1);
        for (int b = nSlices - 2; b >= 0; --b) {
            vBefore = Op::Add(Op::Add(vBefore, vBefore), below(b));
            vAt = Op::Add(Op::Add(vAt, vAt), at(b));
        }
        vBefore = Op::Add(vBefore, vWhole);
    }
    // The weighted counts of the pixel from the last mark to this one.
    template <bool bNarrow>
    TINTARIUM_AVX512 V Weighted(const FoldColumn& col, bool bLastPixel, V vOutWidth) const {
        const V vZero = Op::Set(0);
        const V vLast = col.bSharesLast || bLastPixel ? vAt : vZero;
        const V vDots = Op::Add(Op::Sub(vBefore, vPrevBefore), col.bSharesLast ? vAt : vZero);
        return Op::Sub(Op::Sub(Op::template Multiply<bNarrow>(vDots, vOutWidth),
                               Op::template Multiply<bNarrow>(Op::Set(col.nFirstShort), vPrevAt)),
                       Op::template Multiply<bNarrow>(Op::Set(col.nLastShort), vLast));
    }
};

// Adds factor A times the weighted counts vA and, where bEdge, factor B times vB to the sums.
template <class Op, bool bEdge, bool bNarrow, class V = typename Op::V>
TINTARIUM_AVX512 inline void AddWeighted(std::uint64_t* pSum, V vFactorA, V vA, V vFactorB, V vB) {
    V vSum = Op::Add(Op::Load(pSum), Op::template Multiply<bNarrow>(vFactorA, vA));
    if constexpr (bEdge) vSum = Op::Add(vSum, Op::template Multiply<bNarrow>(vFactorB, vB));
    Op::Store(pSum, vSum);
}

// The counts of a and, where bEdge, of b (one slice) in one pass: the marks, the columns and the
// sums are visited once for both.
template <class Op, int nSlices, bool bEdge, bool bNarrow>
TINTARIUM_TARGET_AVX512 void FoldAvx512Of(const FoldInput& a, const FoldInput& b,
                                          const FoldRow& row, std::uint64_t* pSums,
                                          std::uint64_t* pNextSums) {
    using V = typename Op::V;
    const V vZero = Op::Set(0);
    LaneCounts<Op, nSlices> countsA{a.pWords, vZero, vZero, vZero, vZero, vZero};
    LaneCounts<Op, 1> countsB{b.pWords, vZero, vZero, vZero, vZero, vZero};
    const V vOutWidth = Op::Set(row.nOutWidth);
    const V vFactorA = Op::Set(a.nFactor), vNextFactorA = Op::Set(a.nNextFactor);
    const V vFactorB = Op::Set(b.nFactor), vNextFactorB = Op::Set(b.nNextFactor);
    std::uint32_t w = 0;
    for (std::size_t m = 0; m <= row.nPixels; ++m) {
        const FoldMark mark = row.pMarks[m];
        for (; w < mark.nWord; ++w) {
            countsA.AddWord(w);
            if constexpr (bEdge) countsB.AddWord(w);
        }
        const V vBelow = Op::Set(mark.nBelowMask);
        const __m128i vShift = _mm_cvtsi32_si128(static_cast<int>(mark.nBitShift));
        countsA.MoveTo(mark, vBelow, vShift);
        if constexpr (bEdge) countsB.MoveTo(mark, vBelow, vShift);
        if (m == 0) continue;
        // Pixel m - 1, from its first dot to this mark; the last pixel's last dot is the end
        // mark's.
        const std::size_t p = m - 1;
        const FoldColumn& col = row.pColumns[p];
        const bool bLastPixel = m == row.nPixels;
        const V vA = countsA.template Weighted<bNarrow>(col, bLastPixel, vOutWidth);
        const V vB = bEdge ? countsB.template Weighted<bNarrow>(col, bLastPixel, vOutWidth) : vZero;
        AddWeighted<Op, bEdge, bNarrow>(pSums + p * kFoldLanes, vFactorA, vA, vFactorB, vB);
        if (pNextSums)
            AddWeighted<Op, bEdge, bNarrow>(pNextSums + p * kFoldLanes, vNextFactorA, vA,
                                            vNextFactorB, vB);
    }
}
#undef TINTARIUM_AVX512

// Whether every product of folding `input` fits 32 by 32 bits: the largest weighted count of a
// pixel, (2^nSlices - 1) x its dots x nOutWidth, and the factors below 2^32.
bool FoldsNarrow(const FoldInput& input, const FoldRow& row) {
    const std::uint64_t k32 = std::uint64_t{1} << 32;
    if (input.pWords == nullptr) return true;
    const std::uint64_t nMostCount = ((std::uint64_t{1} << input.nSlices) - 1) * row.nMostDots;
    return row.nMostDots > 0 && row.nMostDots < k32 && nMostCount < k32 &&
           nMostCount * row.nOutWidth < k32 && input.nFactor < k32 && input.nNextFactor < k32;
}

template <class Op, bool bEdge, bool bNarrow>
void FoldAvx512(const FoldInput& a, const FoldInput& b, const FoldRow& row, std::uint64_t* pSums,
                std::uint64_t* pNextSums) {
    switch (a.nSlices) {
    case 1:
        return FoldAvx512Of<Op, 1, bEdge, bNarrow>(a, b, row, pSums, pNextSums);
    case 2:
        return FoldAvx512Of<Op, 2, bEdge, bNarrow>(a, b, row, pSums, pNextSums);
    case 3:
        return FoldAvx512Of<Op, 3, bEdge, bNarrow>(a, b, row, pSums, pNextSums);
    default:
        return FoldAvx512Of<Op, 4, bEdge, bNarrow>(a, b, row, pSums, pNextSums);
    }
}

// The fold of four lanes or eight, with an edge or without, in 32 bits or 64.
template <class Op>
void FoldAvx512(bool bEdge, bool bNarrow, const FoldInput& a, const FoldInput& b,
                const FoldRow& row, std::uint64_t* pSums, std::uint64_t* pNextSums) {
    if (bEdge)
        (bNarrow ? FoldAvx512<Op, true, true> : FoldAvx512<Op, true, false>)(a, b, row, pSums,
                                                                             pNextSums);
    else
        (bNarrow ? FoldAvx512<Op, false, true> : FoldAvx512<Op, false, false>)(a, b, row, pSums,
                                                                               pNextSums);
}

// Every lane at once with the vector popcounts of AVX-512; the edge alone is folded as the first
// input.
void FoldLanesAvx512(const FoldInput& counts, const FoldInput& edge, int nLanes, const FoldRow& row,
                     std::uint64_t* pSums, std::uint64_t* pNextSums) {
    const bool bBoth = counts.pWords && edge.pWords;
    const FoldInput& first = counts.pWords ? counts : edge;
    if (first.pWords == nullptr) return;
    const FoldInput second = bBoth ? edge : FoldInput{};
    const bool bNarrow = FoldsNarrow(first, row) && FoldsNarrow(second, row);
    if (nLanes <= 4)
        FoldAvx512<FourLanes>(bBoth, bNarrow, first, second, row, pSums, pNextSums);
    else
        FoldAvx512<EightLanes>(bBoth, bNarrow, first, second, row, pSums, pNextSums);
}
#endif

} // namespace

void FoldLanesPlain(const FoldInput& counts, const FoldInput& edge, int nLanes, const FoldRow& row,
                    std::uint64_t* pSums, std::uint64_t* pNextSums) {
    PlainFold::Plain(counts, edge, nLanes, row, pSums, pNextSums);
}

void FoldLanes(const FoldInput& counts, const FoldInput& edge, int nLanes, const FoldRow& row,
               std::uint64_t* pSums, std::uint64_t* pNextSums) {
    using Fold = void (*)(const FoldInput&, const FoldInput&, int, const FoldRow&, std::uint64_t*,
                          std::uint64_t*);
#if defined(TINTARIUM_X86_VECTORS)
    const Fold fold = Chosen<Fold>(PlainFold::Plain, PlainFold::Avx2, FoldLanesAvx512);
#else
    const Fold fold = PlainFold::Plain;
#endif
    fold(counts, edge, nLanes, row, pSums, pNextSums);
}
