// The paired across pass gives exactly the pixels of a plain weighted sum of the column sums (and
// of FilterColumnSums), at every vector level, on seeded random taps: every count of taps up to
// more than three pairs, three and four channels, pixel counts that leave every tail of a group of
// four, and pixels cut by the job's edges in either direction.
#include "inspect/PairedFilter.h"
#include "inspect/FixedTaps.h"
#include "tests/support/AtEveryVectorLevel.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct PairedCase {
    const char* name;
    std::size_t nChannels;
    int nTaps;
    int nPixels;
    bool bEdges;  // some pixels partly or wholly off the job, and the row too
    bool bWholes; // some pixels within one texel: a single weight of a whole kOne
};

void PrintTo(const PairedCase& c, std::ostream* os) {
    *os << c.name;
}

class PairedFilterTest : public AtEveryVectorLevel<PairedCase> {};

// The pixel a weighted sum of its taps and the background make, as FilterColumnSums documents it.
std::uint32_t PlainPixel(std::size_t nChannels, int nTaps, const std::uint16_t* pColumn,
                         std::uint32_t nStart, const std::uint16_t* pWeights,
                         std::uint32_t nInsideX, std::uint32_t nInsideY, const std::uint32_t* pBg) {
    const std::uint64_t nOne = FixedTaps::kOne;
    const std::uint64_t nBgShare = (nOne * nOne - std::uint64_t{nInsideX} * nInsideY) >> 8;
    std::uint32_t channel[3];
    for (std::size_t c = 0; c < 3; ++c) {
        std::uint64_t nSum = (1u << 21) + pBg[c] * nBgShare;
        for (int t = 0; t < nTaps; ++t)
            nSum += std::uint64_t{pWeights[t]} * pColumn[(nStart + t) * nChannels + c];
        channel[c] = static_cast<std::uint32_t>(nSum >> 22);
    }
    return 0xff000000u | channel[2] << 16 | channel[1] << 8 | channel[0];
}

TEST_P(PairedFilterTest, EqualsThePlainWeightedSum) {
    const PairedCase& c = TestCase();
    std::mt19937 rng(static_cast<unsigned>(c.nTaps * 977 + c.nPixels * 31 + c.nChannels));
    const int nTexels = c.nPixels + c.nTaps;
    const std::size_t nPer = static_cast<std::size_t>(c.nTaps);
    const std::size_t nPixels = static_cast<std::size_t>(c.nPixels);
    const std::uint32_t bg[3] = {17, 128, 250};
    for (int nRow = 0; nRow < 4; ++nRow) {
        const std::uint32_t nInsideY = c.bEdges && nRow % 2
                                           ? static_cast<std::uint32_t>(rng() % FixedTaps::kOne)
                                           : FixedTaps::kOne;
        // Column sums as a row of texels (levels up to 255) weighted by the rows' shares gives.
        std::vector<std::uint16_t> column((static_cast<std::size_t>(nTexels) + nPer + 2) *
                                          c.nChannels);
        for (std::uint16_t& v : column)
            v = static_cast<std::uint16_t>((rng() % 256) * 128 * nInsideY / FixedTaps::kOne);
        // Each pixel's taps: some of them weighted (fewer than nTaps for some pixels, none for
        // pixels off the job), the weights adding up to its inside share, below kOne each.
        std::vector<std::uint32_t> start(nPixels), inside(nPixels);
        std::vector<std::uint16_t> weights(nPixels * nPer, 0);
        for (std::size_t p = 0; p < nPixels; ++p) {
            start[p] = static_cast<std::uint32_t>(rng() % static_cast<unsigned>(nTexels));
            const int nCount = c.bEdges && rng() % 5 == 0 ? 0 : 1 + static_cast<int>(rng() % nPer);
            const std::uint32_t nShare = c.bEdges && rng() % 3 == 0
                                             ? static_cast<std::uint32_t>(rng() % FixedTaps::kOne)
                                             : FixedTaps::kOne;
            std::uint32_t nLeft = nCount ? nShare : 0;
            for (int t = 0; t < nCount; ++t) {
                const std::uint32_t w =
                    t + 1 == nCount ? nLeft : static_cast<std::uint32_t>(rng() % (nLeft / 2 + 1));
                weights[p * nPer + static_cast<std::size_t>(t)] = static_cast<std::uint16_t>(w);
                nLeft -= w;
            }
            // Unless wanted, a tap of a whole kOne gives one unit to the next.
            for (std::size_t t = 0; t < nPer && !c.bWholes; ++t)
                if (std::uint16_t& w = weights[p * nPer + t]; w == FixedTaps::kOne) {
                    --w;
                    if (t + 1 < nPer) weights[p * nPer + t + 1] = 1;
                }
            if (c.bWholes && p % 3 == 0) {
                std::fill_n(weights.begin() + static_cast<std::ptrdiff_t>(p * nPer), nPer, 0);
                weights[p * nPer + static_cast<std::size_t>(rng()) % nPer] = FixedTaps::kOne;
            }
            inside[p] = 0;
            for (std::size_t t = 0; t < nPer; ++t)
                inside[p] += weights[p * nPer + t];
        }
        std::vector<std::uint32_t> paired;
        ASSERT_TRUE(PairTapWeights(c.nTaps, weights.data(), c.nPixels, paired));
        std::vector<std::uint32_t> out(nPixels + 1, 0xdeadbeef), plain(nPixels + 1, 0xdeadbeef);
        FilterColumnSumsPaired(c.nChannels, c.nTaps, column.data(), start.data(), paired.data(),
                               inside.data(), nInsideY, bg, c.nPixels, out.data());
        FilterColumnSums(c.nChannels, c.nTaps, column.data(), start.data(), weights.data(),
                         inside.data(), nInsideY, bg, c.nPixels, plain.data());
        EXPECT_EQ(out[nPixels], 0xdeadbeef) << "wrote past the last pixel";
        for (std::size_t p = 0; p < nPixels; ++p) {
            const std::uint32_t nWanted = PlainPixel(c.nChannels, c.nTaps, column.data(), start[p],
                                                     &weights[p * nPer], inside[p], nInsideY, bg);
            ASSERT_EQ(out[p], nWanted) << "pixel " << p << " row " << nRow;
            ASSERT_EQ(plain[p], nWanted) << "pixel " << p << " row " << nRow;
        }
    }
}

TEST(PairedFilter, RefusesAWholeWeightBesideAnOddOne) {
    // A whole kOne is halved, which an odd weight of the same pixel would not survive.
    const std::uint16_t weights[4] = {100, 200, static_cast<std::uint16_t>(FixedTaps::kOne), 1};
    std::vector<std::uint32_t> paired{7};
    EXPECT_FALSE(PairTapWeights(2, weights, 2, paired));
    EXPECT_EQ(paired, std::vector<std::uint32_t>{7});
}

const PairedCase kPairedCases[] = {
    {"OneTapOnePixel", 3, 1, 1, false, false},
    {"TwoTapsThreePixels", 3, 2, 3, true, false},
    {"ThreeTapsFourPixels", 4, 3, 4, false, false},
    {"FourTapsFivePixels", 3, 4, 5, true, false},
    {"FourTapsManyPixels", 4, 4, 203, true, false},
    {"FiveTapsSixPixels", 3, 5, 6, false, false},
    {"SixTapsSevenPixels", 4, 6, 7, true, false},
    {"SevenTapsByTheGeneralLoop", 3, 7, 61, true, false},
    {"NineTapsByTheGeneralLoop", 4, 9, 30, false, false},
    {"OneTapWholeTexels", 3, 1, 9, true, true},
    {"TwoTapsSomeWholeTexels", 4, 2, 37, true, true},
    {"FiveTapsSomeWholeTexels", 3, 5, 22, false, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, PairedFilterTest, AtEveryLevel(kPairedCases), [](const auto& info) {
    return AtLevelName(std::get<0>(info.param).name, std::get<1>(info.param));
});

} // namespace
