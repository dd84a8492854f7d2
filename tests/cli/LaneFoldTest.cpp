// The lane fold that counts every lane at once gives exactly the sums of the one that counts a
// lane and a slice at a time: over random counts, marks and weights, at every depth of slices,
// with pixels narrower than a word, wider than several, and sharing their edge dots or not.
#include "cli/LaneFold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct FoldCase {
    const char* pszName;
    std::uint32_t nWords;
    std::size_t nPixels;
    int nSlices;
    int nLanes;
    bool bNext; // sums for the next output row wanted too
};

class LaneFoldTest : public testing::TestWithParam<FoldCase> {};

TEST_P(LaneFoldTest, EveryLaneAtOnceAsOneAtATime) {
    const FoldCase& c = GetParam();
    if (!VectorLaneFoldAvailable()) GTEST_SKIP() << "this processor folds a lane at a time";
    std::mt19937_64 random(41);
    std::vector<std::uint64_t> words(std::size_t{c.nWords} * c.nSlices * kFoldLanes);
    for (std::uint64_t& nWord : words)
        nWord = random();
    // Marks along the words in order, the end in the last word; each a random place.
    std::vector<FoldMark> marks(c.nPixels + 1);
    std::vector<std::uint32_t> places(c.nPixels + 1);
    for (std::uint32_t& nPlace : places)
        nPlace = static_cast<std::uint32_t>(random() % (64 * c.nWords));
    std::sort(places.begin(), places.end());
    for (std::size_t m = 0; m < marks.size(); ++m) {
        marks[m].nWord = places[m] / 64;
        marks[m].nBelowMask = random();
        marks[m].nBitWord = places[m] / 64;
        marks[m].nBitShift = places[m] % 64;
    }
    std::vector<FoldColumn> columns(c.nPixels);
    for (FoldColumn& col : columns) {
        col.nFirstShort = random() % 1000;
        col.nLastShort = random() % 1000;
        col.bSharesLast = random() % 2;
    }
    const FoldRow row{marks.data(), columns.data(), c.nPixels, 1000};
    std::vector<std::uint64_t> sums(c.nPixels * kFoldLanes), next(sums.size());
    for (std::uint64_t& nSum : sums)
        nSum = random() % 1000;
    std::vector<std::uint64_t> plainSums = sums, plainNext = next;
    FoldLanes(words.data(), c.nSlices, c.nLanes, row, 7, sums.data(), 993,
              c.bNext ? next.data() : nullptr);
    FoldLanesPlain(words.data(), c.nSlices, c.nLanes, row, 7, plainSums.data(), 993,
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
    {"OneSliceWithTheNextRow", 40, 200, 1, 7, true},
    {"TwoSlices", 40, 200, 2, 8, false},
    {"ThreeSlicesThreeLanes", 40, 200, 3, 3, false},
    {"FourSlices", 40, 200, 4, 7, false},
    {"PixelsWiderThanWords", 300, 20, 4, 7, false},
    {"OnePixel", 5, 1, 4, 7, true},
    {"OneWord", 1, 30, 4, 7, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, LaneFoldTest, testing::ValuesIn(kFoldCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

} // namespace
