// The vectorised window loops equal plain loops on seeded random columns at every vector level,
// at lengths that leave every kind of tail (shorter than a vector, a vector and a bit, many
// vectors and a bit).
#include "inspect/WindowKernels.h"
#include "tests/support/AtEveryVectorLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct KernelCase {
    const char* name;
    int nLength; // the columns
    int nSide;   // the window's side
};

void PrintTo(const KernelCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowKernelsTest : public AtEveryVectorLevel<KernelCase> {
protected:
    // Columns of codes as a 1-bit job of eight layers gives them over the window's rows.
    std::vector<std::uint16_t> Columns() const {
        // Seeding from the case's length and side gives each case its own fixed columns; for
        // example, 1001 columns with a side of 15 seed the generator with 1001 * 131 + 15 =
        // 131146.
        std::mt19937 rng(static_cast<unsigned>(TestCase().nLength * 131 + TestCase().nSide));
        std::vector<std::uint16_t> columns(static_cast<std::size_t>(TestCase().nLength));
        // Each column is drawn from 0 to 8 * side inclusive, so a full window sums to at most 8 *
        // side * side; at the largest side, 63, that is 31752, which keeps the plain 16-bit sums
        // below from wrapping.
        const unsigned nMost = 8u * static_cast<unsigned>(TestCase().nSide);
        for (std::uint16_t& c : columns)
            c = static_cast<std::uint16_t>(rng() % (nMost + 1));
        return columns;
    }
};

TEST_P(WindowKernelsTest, WindowSumsEqualPlainSums) {
    const KernelCase& c = TestCase();
    const std::vector<std::uint16_t> columns = Columns();
    // This is the count of full windows: 7 columns with a side of 3 give 5, a window as long as
    // the row gives 1, and a side of 31 over 20 columns gives -10, so that case checks no sums.
    const int nOut = c.nLength - c.nSide + 1;
    std::vector<std::uint16_t> plain;
    for (int x = 0; x < nOut; ++x) {
        unsigned nSum = 0;
        for (int k = 0; k < c.nSide; ++k)
            nSum += columns[static_cast<std::size_t>(x + k)];
        plain.push_back(static_cast<std::uint16_t>(nSum));
    }
    const std::size_t n = static_cast<std::size_t>(c.nLength);
    // The sums are prefilled with 0xdead so that an unwritten output is unlikely to pass the
    // comparison; only the first nOut entries are checked, and the a and b buffers are passed at
    // the full row length.
    std::vector<std::uint16_t> sums(n, 0xdead), a(n), b(n);
    // RunSums is called for every case, including those where no full window fits.
    RunSums(columns.data(), c.nLength, c.nSide, sums.data(), a.data(), b.data());
    for (int x = 0; x < nOut; ++x)
        ASSERT_EQ(sums[static_cast<std::size_t>(x)], plain[static_cast<std::size_t>(x)]) << x;

    // The largest and the count above a limit near the middle of the sums.
    if (nOut <= 0) return;
    // The limit is taken from the middle plain sum, so the count of sums above it is compared
    // against a strict greater-than count.
    const std::uint16_t nLimit = plain[plain.size() / 2];
    std::uint32_t nMax = 0, nAbove = 0;
    // The small-window kernel takes the raw columns, not the sums, and may decline a call by
    // returning false; only when it accepts are its largest sum and its count checked.
    if (SmallWindowMaxAndAbove(columns.data(), nOut, c.nSide, nLimit, nMax, nAbove)) {
        EXPECT_EQ(nMax, *std::max_element(plain.begin(), plain.end()));
        EXPECT_EQ(nAbove,
                  static_cast<std::uint32_t>(std::count_if(
                      plain.begin(), plain.end(), [&](std::uint16_t s) { return s > nLimit; })));
    } else {
        // A side from 3 to 15 must always be accepted, while other sides may be either accepted or
        // refused.
        EXPECT_TRUE(c.nSide > 15 || c.nSide < 3) << "a window of 3 to 15 columns was refused";
    }
}

TEST_P(WindowKernelsTest, RunningSumsEqualPlainRunningSums) {
    const KernelCase& c = TestCase();
    const std::vector<std::uint16_t> columns = Columns();
    const std::size_t n = columns.size();
    // A 32-bit copy of the same columns exercises the second RunningSums overload on identical
    // values.
    std::vector<std::uint32_t> wide(columns.begin(), columns.end());
    std::vector<std::uint16_t> prefix16(n + 1);
    std::vector<std::uint32_t> prefix32(n + 1);
    RunningSums(columns.data(), c.nLength, prefix16.data());
    RunningSums(wide.data(), c.nLength, prefix32.data());
    std::uint32_t nRun = 0;
    // Both prefix arrays hold n + 1 entries and must start at zero, so that entry x + 1 is the sum
    // of the first x + 1 columns.
    ASSERT_EQ(prefix16[0], 0);
    ASSERT_EQ(prefix32[0], 0u);
    for (std::size_t x = 0; x < n; ++x) {
        nRun += columns[x];
        // The 16-bit prefixes are compared modulo 65536 because a long row can run past 16 bits; a
        // difference of two wrapped prefixes still gives any window sum that fits in 16 bits.
        ASSERT_EQ(prefix16[x + 1], static_cast<std::uint16_t>(nRun)) << x;
        ASSERT_EQ(prefix32[x + 1], nRun) << x;
    }
}

// Random per-dot totals of up to eight layers in codes of a depth whose step is nStep.
std::vector<std::uint16_t> RandomCodes(std::mt19937& rng, int nLength, unsigned nStep) {
    std::vector<std::uint16_t> codes(static_cast<std::size_t>(nLength));
    for (std::uint16_t& k : codes)
        k = static_cast<std::uint16_t>(rng() % (8 * (255 / nStep) + 1));
    return codes;
}

// The same totals in dot values.
std::vector<std::uint16_t> TotalsOf(const std::vector<std::uint16_t>& codes, unsigned nStep) {
    std::vector<std::uint16_t> totals(codes.size());
    std::transform(codes.begin(), codes.end(), totals.begin(),
                   [&](std::uint16_t k) { return static_cast<std::uint16_t>(k * nStep); });
    return totals;
}

TEST_P(WindowKernelsTest, TotalsDividedByEveryDepthsStep) {
    const KernelCase& c = TestCase();
    // One generator serves all three steps in turn, so each step draws different codes.
    std::mt19937 rng(static_cast<unsigned>(c.nLength));
    // 1-, 2- and 4-bit steps, up to eight layers at the largest code.
    for (const unsigned nStep : {255u, 85u, 16u}) {
        const std::vector<std::uint16_t> codes = RandomCodes(rng, c.nLength, nStep);
        std::vector<std::uint16_t> totals = TotalsOf(codes, nStep);
        // Dividing in place must give back exactly the codes the totals were built from.
        DivideTotals(totals.data(), c.nLength, nStep);
        EXPECT_EQ(totals, codes) << "step " << nStep;
    }
}

TEST_P(WindowKernelsTest, LayerTotalsAndTheLargestEqualPlainLoops) {
    const KernelCase& c = TestCase();
    std::mt19937 rng(static_cast<unsigned>(c.nLength * 7 + c.nSide));
    // Rows are read from an offset equal to the side, so each row is allocated with that many
    // extra leading bytes.
    const int nOffset = c.nSide; // rows read from a column on
    const std::size_t nRow = static_cast<std::size_t>(c.nLength + nOffset);
    for (int nLayers = 1; nLayers <= 8; ++nLayers) {
        std::vector<std::vector<std::uint8_t>> layers(static_cast<std::size_t>(nLayers));
        std::vector<const std::uint8_t*> rows;
        for (std::vector<std::uint8_t>& layer : layers) {
            layer.resize(nRow);
            for (std::uint8_t& v : layer)
                v = static_cast<std::uint8_t>(rng() % 2 ? 255 : rng() % 256);
            rows.push_back(layer.data());
        }
        std::vector<std::uint16_t> totals(static_cast<std::size_t>(c.nLength));
        // Total x must be the sum, over every layer, of that layer's byte at nOffset + x; this is
        // checked for one to eight layers.
        SumLayerRows(rows.data(), nLayers, nOffset, c.nLength, totals.data());
        std::uint32_t nLargest = 0;
        for (int x = 0; x < c.nLength; ++x) {
            std::uint32_t t = 0;
            for (const std::vector<std::uint8_t>& layer : layers)
                t += layer[static_cast<std::size_t>(nOffset + x)];
            ASSERT_EQ(totals[static_cast<std::size_t>(x)], t) << nLayers << " layers, dot " << x;
            nLargest = std::max(nLargest, t);
        }
        // MaxLayerSum receives the same rows and offset and must return the largest total found by
        // the plain loop.
        EXPECT_EQ(MaxLayerSum(rows.data(), nLayers, nOffset, c.nLength), nLargest) << nLayers;
    }

    // The largest of one row and the least of another, as sums and windows' dots come.
    std::vector<std::uint32_t> a(static_cast<std::size_t>(c.nLength)), b(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = static_cast<std::uint32_t>(rng()), b[i] = static_cast<std::uint32_t>(rng());
    // Both outputs start at 1 rather than at the expected values, so a result that equals the true
    // maximum of a and minimum of b must come from the call.
    std::uint32_t nMax = 1, nMin = 1;
    MaxAndMin(a.data(), b.data(), c.nLength, nMax, nMin);
    EXPECT_EQ(nMax, *std::max_element(a.begin(), a.end()));
    EXPECT_EQ(nMin, *std::min_element(b.begin(), b.end()));
}

TEST_P(WindowKernelsTest, WindowMaxAndAboveEqualPlainCounts) {
    const KernelCase& c = TestCase();
    std::mt19937 rng(static_cast<unsigned>(c.nLength * 5 + c.nSide));
    // 16-bit sums as they stand, the limit near their middle.
    const std::vector<std::uint16_t> narrow = Columns();
    // The unmodified columns serve as 16-bit sums here, with the limit taken from the middle
    // column.
    const std::uint16_t nNarrowLimit = narrow[narrow.size() / 2];
    // The outputs start at 7, and both calls below reuse them.
    std::uint32_t nMax = 7, nAbove = 7;
    WindowMaxAndAbove(narrow.data(), c.nLength, nNarrowLimit, nMax, nAbove);
    EXPECT_EQ(nMax, *std::max_element(narrow.begin(), narrow.end()));
    EXPECT_EQ(nAbove,
              static_cast<std::uint32_t>(std::count_if(
                  narrow.begin(), narrow.end(), [&](unsigned s) { return s > nNarrowLimit; })));
    // 32-bit sums as differences of running sums that wrap.
    std::vector<std::uint32_t> high(narrow.size()), low(narrow.size()), sums(narrow.size());
    for (std::size_t x = 0; x < sums.size(); ++x) {
        low[x] = static_cast<std::uint32_t>(rng());
        // Sums stay below 2^30, while low is any 32-bit value.
        sums[x] = static_cast<std::uint32_t>(rng() % (1u << 30));
        // This addition may wrap: for example, low 0xFFFFFFF0 plus a sum of 0x20 gives a high of
        // 0x10, and high - low still gives 0x20 modulo 2^32, which is what the two-row overload
        // must recover.
        high[x] = low[x] + sums[x];
    }
    const std::uint32_t nWideLimit = sums[sums.size() / 2];
    WindowMaxAndAbove(high.data(), low.data(), c.nLength, nWideLimit, nMax, nAbove);
    EXPECT_EQ(nMax, *std::max_element(sums.begin(), sums.end()));
    EXPECT_EQ(nAbove,
              static_cast<std::uint32_t>(std::count_if(
                  sums.begin(), sums.end(), [&](std::uint32_t s) { return s > nWideLimit; })));
}

TEST_P(WindowKernelsTest, TotalsToCodesSaysWhetherEveryTotalWasACodeMultiple) {
    const KernelCase& c = TestCase();
    std::mt19937 rng(static_cast<unsigned>(c.nLength * 3 + 1));
    for (const unsigned nStep : {255u, 85u, 16u}) {
        const std::vector<std::uint16_t> codes = RandomCodes(rng, c.nLength, nStep);
        std::vector<std::uint16_t> totals = TotalsOf(codes, nStep);
        // A copy is taken before the in-place conversion so that an altered total can be tested
        // afterwards.
        std::vector<std::uint16_t> off = totals;
        EXPECT_TRUE(TotalsToCodes(totals.data(), c.nLength, nStep)) << "step " << nStep;
        EXPECT_EQ(totals, codes) << "step " << nStep;
        // One total a unit off a multiple, anywhere in the row (the last, where tails are).
        off.back() = static_cast<std::uint16_t>(off.back() == 0 ? 1 : off.back() - 1);
        // Only the false return is checked here; the contents of the altered row are not.
        EXPECT_FALSE(TotalsToCodes(off.data(), c.nLength, nStep)) << "step " << nStep;
    }
}

// The lengths and sides cover a side of 1, a side of 63, a window equal to the row, and a window
// longer than the row.
const KernelCase kKernelCases[] = {
    {"ShorterThanAVector", 7, 3},         {"OneDotWindow", 33, 1},
    {"ElevenOverAVectorAndABit", 45, 11}, {"FifteenManyVectors", 1001, 15},
    {"SeventeenByRuns", 1001, 17},        {"ThirtyOneByRuns", 517, 31},
    {"SixtyThreeAllDigits", 300, 63},     {"WindowAsLongAsTheRow", 51, 51},
    {"WindowLongerThanTheRow", 20, 31},
};

// Each case is run at every vector level; each parameter is a tuple of the case and the level, and
// the two together name the test.
INSTANTIATE_TEST_SUITE_P(Cases, WindowKernelsTest, AtEveryLevel(kKernelCases),
                         [](const auto& info) {
                             return AtLevelName(std::get<0>(info.param).name,
                                                std::get<1>(info.param));
                         });

} // namespace
