// The lane fold of every vector level (all lanes at once at the AVX-512 level) gives exactly the
// sums of the plain one that counts a lane, an input and a slice at a time: over random counts,
// marks and weights, at every depth of slices, with and without an edge row folded in the same
// pass, with pixels narrower than a word, wider than several, and sharing their edge dots or not.
#include "reduce/LaneFold.h"
#include "tests/support/AtEveryVectorLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct FoldCase {
    const char* pszName;
    std::uint32_t nWords;
    std::size_t nPixels;
    int nSlices; // of the counters; 0: none
    bool bEdge;  // an edge row folded with them
    int nLanes;
    bool bNext; // sums for the next output row wanted too
    std::uint32_t nOutWidth = 1000;
    bool bMostDotsKnown = true;
};

class LaneFoldTest : public AtEveryVectorLevel<FoldCase> {};

TEST_P(LaneFoldTest, EveryLevelAsOneLaneAtATime) {
    const FoldCase& c = TestCase();
    std::mt19937_64 random(41);
    std::vector<std::uint64_t> words(std::size_t{c.nWords} * c.nSlices * kFoldLanes);
    std::vector<std::uint64_t> edgeWords(std::size_t{c.nWords} * kFoldLanes);
    for (std::uint64_t& nWord : words)
        nWord = random();
    for (std::uint64_t& nWord : edgeWords)
        nWord = random();
    // Pixels of two dots or more at random along the words, as a reduction lays them out: each
    // from its mark to the next one's dot, or to the dot before it; the last pixel's last dot is
    // the end mark's.
    std::vector<std::uint32_t> places(c.nPixels + 1);
    const std::uint64_t nRoom = 64 * std::uint64_t{c.nWords} - 1 - 2 * c.nPixels;
    places[0] = static_cast<std::uint32_t>(random() % (nRoom / (c.nPixels + 1) + 1));
    for (std::size_t m = 1; m < places.size(); ++m)
        places[m] = places[m - 1] + 2 +
                    static_cast<std::uint32_t>(random() % (nRoom / (c.nPixels + 1) + 1));
    std::vector<FoldMark> marks(c.nPixels + 1);
    for (std::size_t m = 0; m < marks.size(); ++m) {
        marks[m].nWord = places[m] / 64;
        // Dot i of a word is its bit i here: the fold takes any order that masks and shifts share.
        marks[m].nBelowMask = (std::uint64_t{1} << (places[m] % 64)) - 1;
        marks[m].nBitWord = places[m] / 64;
        marks[m].nBitShift = places[m] % 64;
    }
    std::vector<FoldColumn> columns(c.nPixels);
    for (FoldColumn& col : columns) {
        col.nFirstShort = random() % c.nOutWidth;
        col.nLastShort = random() % c.nOutWidth;
        col.bSharesLast = random() % 2;
    }
    columns.back().bSharesLast = true;
    // The most dots a pixel reaches, from its first to the next one's.
    std::uint64_t nMostDots = 0;
    for (std::size_t m = 0; m + 1 < places.size(); ++m)
        nMostDots = std::max<std::uint64_t>(nMostDots, places[m + 1] - places[m] + 1);
    const FoldRow row{marks.data(), columns.data(), c.nPixels, c.nOutWidth,
                      c.bMostDotsKnown ? nMostDots : 0};
    std::vector<std::uint64_t> sums(c.nPixels * kFoldLanes), next(sums.size());
    for (std::uint64_t& nSum : sums)
        nSum = random() % 1000;
    std::vector<std::uint64_t> plainSums = sums, plainNext = next;
    const FoldInput counts = c.nSlices > 0 ? FoldInput{words.data(), c.nSlices, 7, 0} : FoldInput{};
    const FoldInput edge = c.bEdge ? FoldInput{edgeWords.data(), 1, 11, 993} : FoldInput{};
    FoldLanes(counts, edge, c.nLanes, row, sums.data(), c.bNext ? next.data() : nullptr);
    FoldLanesPlain(counts, edge, c.nLanes, row, plainSums.data(),
                   c.bNext ? plainNext.data() : nullptr);
    for (std::size_t p = 0; p < c.nPixels; ++p)
        for (int q = 0; q < c.nLanes; ++q) {
            ASSERT_EQ(sums[p * kFoldLanes + q], plainSums[p * kFoldLanes + q])
                << "pixel " << p << " lane " << q;
            ASSERT_EQ(next[p * kFoldLanes + q], plainNext[p * kFoldLanes + q])
                << "pixel " << p << " lane " << q;
        }
}

const FoldCase kFoldCases[] = {
    {"EdgeAlone", 40, 200, 0, true, 7, true},
    {"OneSlice", 40, 200, 1, false, 7, false},
    {"TwoSlices", 40, 200, 2, false, 8, false},
    {"ThreeSlicesThreeLanes", 40, 200, 3, false, 3, false},
    {"FourSlices", 40, 200, 4, false, 7, false},
    {"FourSlicesAndTheEdge", 40, 200, 4, true, 7, true},
    {"OneSliceAndTheEdge", 40, 200, 1, true, 3, true},
    {"PixelsWiderThanWords", 300, 20, 4, true, 7, true},
    {"OnePixel", 5, 1, 4, true, 7, true},
    {"OneWord", 1, 30, 4, true, 7, true},
    // Weighted counts past 32 bits: the full 64-bit products.
    {"WideOutput", 40, 200, 4, true, 7, true, 4000000000u},
    {"MostDotsUnknown", 40, 200, 4, true, 7, true, 1000, false},
    {"EveryLaneFourSlicesAndTheEdge", 40, 200, 4, true, 8, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, LaneFoldTest, AtEveryLevel(kFoldCases), [](const auto& info) {
    return AtLevelName(std::get<0>(info.param).pszName, std::get<1>(info.param));
});

} // namespace
