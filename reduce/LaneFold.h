#pragma once
// Sums, per output pixel, dot counts kept as bits: up to eight counts side by side ("lanes"), each
// a number of bits a dot ("slices", bit b of a dot's count in slice b), 64 dots a word. A pixel's
// sum weighs its inner dots wholly and its first and last dot by the share of them inside it, so
// the pixels of one output row follow from one pass along the words: the counts before each
// pixel's first dot are summed once along the row, and a pixel costs a masked popcount and one
// bit a slice: a lane at a time (with the processor's popcount instruction from the AVX2 vector
// level on), or all lanes at once with the vector popcounts of the AVX-512 level.
#include <cstddef>
#include <cstdint>

constexpr int kFoldLanes = 8;

// A place in a run of words, for each output pixel its first dot, and after the last pixel the
// end of its dots: the dots before it are the words before nWord and those of nWord in
// nBelowMask; the dot itself (for the end, the last pixel's last dot) is bit nBitShift of word
// nBitWord.
struct FoldMark {
    std::uint32_t nWord = 0;
    std::uint64_t nBelowMask = 0;
    std::uint32_t nBitWord = 0;
    unsigned nBitShift = 0;
};

// How an output pixel weighs its dots, from the first dot to the next pixel's first (to the end
// for the last pixel): each by nOutWidth, less nFirstShort for its first dot and nLastShort for
// its last, which is the next pixel's first when bSharesLast.
struct FoldColumn {
    std::uint64_t nFirstShort = 0, nLastShort = 0;
    bool bSharesLast = false;
};

// The pixels of a run of words: nPixels + 1 marks and nPixels columns.
struct FoldRow {
    const FoldMark* pMarks = nullptr;
    const FoldColumn* pColumns = nullptr;
    std::size_t nPixels = 0;
    std::uint32_t nOutWidth = 0;
    // The most dots a pixel reaches, its edge dots included; 0 when not known.
    std::uint64_t nMostDots = 0;
};

// Counts to fold: per word, nSlices slices of kFoldLanes words each (nSlices 1 to 4), each
// pixel's weighted counts added nFactor times to its sums and nNextFactor times to its sums of
// the next output row. None where pWords is null.
struct FoldInput {
    const std::uint64_t* pWords = nullptr;
    int nSlices = 0;
    std::uint64_t nFactor = 0, nNextFactor = 0;
};

// Adds the weighted counts of `counts` and of `edge` (one slice, or none) to pSums (kFoldLanes
// sums a pixel) and to pNextSums where given: in one pass along the words for every lane at the
// AVX-512 level, as FoldLanesPlain below it. Lanes from nLanes on may be left out.
void FoldLanes(const FoldInput& counts, const FoldInput& edge, int nLanes, const FoldRow& row,
               std::uint64_t* pSums, std::uint64_t* pNextSums);

// The same, a lane and an input at a time, built for the baseline: what FoldLanes gives below the
// AVX2 level, and its reference.
void FoldLanesPlain(const FoldInput& counts, const FoldInput& edge, int nLanes, const FoldRow& row,
                    std::uint64_t* pSums, std::uint64_t* pNextSums);
