// The loops diff compares rows with, at every vector level, against plain dot-by-dot references
// on seeded random rows: runs of differing stored bits, shifted counts of both row forms, sums.
#include "reduce/RowDifference.h"
#include "reduce/ChangeRegions.h"
#include "reduce/ShiftableRow.h"
#include "tests/support/AtEveryVectorLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// One row pair to compare. nPerMille sets the chance of a differing dot only when bClustered is
// false; the value test below also uses it. With bClustered, differences come in bursts instead.
struct RowCase {
    const char* pszName;
    int nDots;
    int nPerMille; // the share of dots of B that differ from A
    bool bClustered;
};

// Widths of 13, 777 and 2049 end partway through a byte, so the last byte holds set padding bits.
// 64 dots fill exactly eight bytes.
const RowCase kRowCases[] = {
    {"short", 13, 300, false},    {"one_word", 64, 100, false},
    {"sparse", 1000, 5, false},   {"dense", 777, 900, false},
    {"clusters", 2049, 40, true}, {"gaps_near_the_reach", 640, 110, false},
};

// Two packed rows (padding bits set, which must never count) and their dots.
struct PackedPair {
    // Dot x of a packed row is bit 0x80 >> (x % 8) of byte x / 8, with the most significant bit
    // first. dotsA and dotsB hold the same dots as 0 or 1, one int each, for the references.
    std::vector<std::uint8_t> a, b;
    std::vector<int> dotsA, dotsB;
};

// Gives the same pair for the same seed. A's dots are random, and B copies A except where a dot is
// chosen to differ. For 13 dots, nBytes is 2 and each buffer holds 10 bytes; dots 13 to 15 of byte
// 1 and bytes 2 to 9 stay 0xFF.
PackedPair MakePair(const RowCase& c, std::uint32_t nSeed) {
    std::mt19937 random(nSeed);
    PackedPair p;
    const std::size_t nBytes = (static_cast<std::size_t>(c.nDots) + 7) / 8;
    // Eight bytes past the row are also allocated and set. Any bit read at or past nDots is
    // therefore a 1, and it would change the counts if it were taken.
    p.a.assign(nBytes + 8, 0xFF); // padding and beyond all set
    p.b.assign(nBytes + 8, 0xFF);
    bool bBurst = false;
    for (int x = 0; x < c.nDots; ++x) {
        const int nA = static_cast<int>(random() % 2);
        // Each dot toggles the burst with chance 1 in 50, so bursts and gaps run about 50 dots on
        // average. Inside a burst, each dot differs with chance one half.
        if (c.bClustered && random() % 50 == 0) bBurst = !bBurst;
        const bool bDiffer = c.bClustered ? bBurst && random() % 2 == 0
                                          : static_cast<int>(random() % 1000) < c.nPerMille;
        const int nB = bDiffer ? 1 - nA : nA;
        p.dotsA.push_back(nA);
        p.dotsB.push_back(nB);
        // Both clears and sets the bit, because the buffer starts all set.
        const auto set = [x](std::vector<std::uint8_t>& row, int n) {
            const auto bit = static_cast<std::uint8_t>(0x80u >> (x % 8));
            row[static_cast<std::size_t>(x / 8)] =
                static_cast<std::uint8_t>(n ? row[static_cast<std::size_t>(x / 8)] | bit
                                            : row[static_cast<std::size_t>(x / 8)] & ~bit);
        };
        set(p.a, nA);
        set(p.b, nB);
    }
    return p;
}

// Each parameter pairs a RowCase with a vector level, and TestCase() returns the RowCase.
class RowDifferenceTest : public AtEveryVectorLevel<RowCase> {};

TEST_P(RowDifferenceTest, RunsOfStoredBitsAreThoseOfTheDifferingDots) {
    const RowCase& c = TestCase();
    // Eight seeds per case give different pairs at the same width and density.
    for (std::uint32_t nSeed = 1; nSeed <= 8; ++nSeed) {
        const PackedPair p = MakePair(c, nSeed);
        // The reference: differing dots joined while no more than the reach apart.
        std::vector<RowDifference::DotRun> expected;
        std::uint64_t nSetA = 0, nSetB = 0;
        for (int x = 0; x < c.nDots; ++x) {
            nSetA += static_cast<std::uint64_t>(p.dotsA[static_cast<std::size_t>(x)]);
            nSetB += static_cast<std::uint64_t>(p.dotsB[static_cast<std::size_t>(x)]);
            if (p.dotsA[static_cast<std::size_t>(x)] == p.dotsB[static_cast<std::size_t>(x)])
                continue;
            // A differing dot joins the last run when it lies at most kReach dots past that run's
            // end. x1 moves to the new dot, but nDots counts only differing dots and not the gap.
            // With the run ending at 10, a dot at 10 + kReach joins it, while one at 11 + kReach
            // starts a new run.
            if (!expected.empty() && x - expected.back().x1 <= ChangeRegions::kReach) {
                expected.back().x1 = x;
                ++expected.back().nDots;
            } else {
                expected.push_back({x, x, 1});
            }
        }
        std::vector<std::uint64_t> words;
        std::vector<RowDifference::DotRun> runs;
        std::uint64_t nA = 0, nB = 0;
        // Besides the runs, this gives the set-bit counts of A and B in nA and nB, which must
        // ignore the padding.
        RowDifference::FindDifferentRuns(p.a.data(), p.b.data(), static_cast<std::size_t>(c.nDots),
                                         ChangeRegions::kReach, words, runs, nA, nB);
        ASSERT_EQ(runs.size(), expected.size()) << "seed " << nSeed;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].x0, expected[i].x0);
            EXPECT_EQ(runs[i].x1, expected[i].x1);
            EXPECT_EQ(runs[i].nDots, expected[i].nDots);
        }
        EXPECT_EQ(nA, nSetA);
        EXPECT_EQ(nB, nSetB);
        // The listing of each dot agrees.
        std::vector<int> at;
        std::uint64_t nListedA = 0, nListedB = 0;
        RowDifference::FindDifferentBits(p.a.data(), p.b.data(), static_cast<std::size_t>(c.nDots),
                                         at, nListedA, nListedB);
        // The runs' nDots add up to the number of dots where A and B differ, which is the count
        // the per-dot listing must give.
        std::uint64_t nDiffering = 0;
        for (const RowDifference::DotRun& run : expected)
            nDiffering += run.nDots;
        EXPECT_EQ(at.size(), nDiffering);
        EXPECT_EQ(nListedA, nSetA);
        // CountSetBits must also stop at nDots, even with the padding set.
        EXPECT_EQ(RowDifference::CountSetBits(p.a.data(), static_cast<std::size_t>(c.nDots)),
                  nSetA);
    }
}

// CountDifferent is checked against At over dots -40 to nDots + 44. At must therefore give a value
// outside each row too, and the count covers those dots as well.
TEST_P(RowDifferenceTest, ShiftedCountsEqualThoseOfEachDot) {
    const RowCase& c = TestCase();
    const PackedPair p = MakePair(c, 99);
    for (const bool bPacked : {true, false}) {
        SCOPED_TRACE(bPacked ? "packed" : "keys");
        ShiftableRow a, b;
        a.Prepare(bPacked, c.nDots + 5);
        b.Prepare(bPacked, c.nDots + 5);
        if (bPacked) {
            a.SetPacked(p.a.data(), c.nDots);
            // When the row is wider than 3 dots, B is 3 dots narrower, so the dots past B's end
            // are compared with A's. For "short", B holds 10 of its 13 dots.
            b.SetPacked(p.b.data(), c.nDots - 3 > 0 ? c.nDots - 3 : c.nDots); // B narrower
        } else {
            std::vector<std::uint8_t> values(p.dotsA.size()), keys(256);
            for (int v = 0; v < 256; ++v)
                keys[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(v);
            for (std::size_t x = 0; x < values.size(); ++x)
                values[x] = static_cast<std::uint8_t>(p.dotsA[x] * 170 + x % 3);
            a.SetValues(values.data(), c.nDots, keys.data());
            for (std::size_t x = 0; x < values.size(); ++x)
                values[x] = static_cast<std::uint8_t>(p.dotsB[x] * 170 + x % 3);
            b.SetValues(values.data(), c.nDots - 3 > 0 ? c.nDots - 3 : c.nDots, keys.data());
        }
        // Checks every shift from -kMaxShift to kMaxShift, zero included.
        for (int dx = -ShiftableRow::kMaxShift; dx <= ShiftableRow::kMaxShift; ++dx) {
            std::uint64_t nExpected = 0;
            for (int x = -40; x < c.nDots + 45; ++x)
                nExpected += a.At(x) != b.At(x + dx);
            EXPECT_EQ(ShiftableRow::CountDifferent(a, b, dx), nExpected) << "dx " << dx;
        }
    }
}

TEST_P(RowDifferenceTest, ValueCountsAndSumsEqualThoseOfEachDot) {
    const RowCase& c = TestCase();
    std::mt19937 random(7);
    std::vector<std::uint8_t> a(static_cast<std::size_t>(c.nDots)), b(a.size());
    std::uint64_t nDifferent = 0, nSum = 0;
    for (std::size_t x = 0; x < a.size(); ++x) {
        a[x] = static_cast<std::uint8_t>(random());
        // A byte never equals its complement, so each chosen dot surely differs.
        b[x] = static_cast<int>(random() % 1000) < c.nPerMille ? static_cast<std::uint8_t>(~a[x])
                                                               : a[x];
        nDifferent += a[x] != b[x];
        nSum += a[x];
    }
    EXPECT_EQ(RowDifference::CountDifferentValues(a.data(), b.data(), a.size()), nDifferent);
    EXPECT_EQ(RowDifference::SumValues(a.data(), a.size()), nSum);
    std::vector<int> at;
    RowDifference::FindDifferentValues(a.data(), b.data(), a.size(), at);
    EXPECT_EQ(at.size(), nDifferent);
}

TEST_P(RowDifferenceTest, ARowMatchesItsShiftedCopyOverAnyRange) {
    const RowCase& c = TestCase();
    const PackedPair p = MakePair(c, 5);
    // B holds A's dots moved this many dots to the right.
    constexpr int kMove = 5;
    for (const bool bPacked : {true, false}) {
        SCOPED_TRACE(bPacked ? "packed" : "keys");
        // b is a moved kMove dots right: b's dot x + kMove is a's dot x.
        std::vector<std::uint8_t> valuesA(static_cast<std::size_t>(c.nDots) + kMove, 0);
        std::vector<std::uint8_t> valuesB(valuesA.size(), 0), keys(256);
        for (int v = 0; v < 256; ++v)
            keys[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(v);
        for (int x = 0; x < c.nDots; ++x) {
            valuesA[static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(p.dotsA[static_cast<std::size_t>(x)] * 255);
            valuesB[static_cast<std::size_t>(x + kMove)] = valuesA[static_cast<std::size_t>(x)];
        }
        const int nWidth = c.nDots + kMove;
        ShiftableRow a, b;
        a.Prepare(bPacked, nWidth);
        b.Prepare(bPacked, nWidth);
        a.SetValues(valuesA.data(), nWidth, keys.data());
        b.SetValues(valuesB.data(), nWidth, keys.data());
        // At a shift of kMove, the whole row matches. For x from 0 to nWidth - 6 = nDots - 1, b's
        // dot x + 5 is a's dot x.
        EXPECT_TRUE(ShiftableRow::SameOver(a, b, kMove, 0, nWidth - 1, nWidth));
        std::mt19937 random(3);
        for (int n = 0; n < 200; ++n) {
            int x0 = static_cast<int>(random() % static_cast<unsigned>(nWidth));
            int x1 = static_cast<int>(random() % static_cast<unsigned>(nWidth));
            if (x0 > x1) std::swap(x0, x1);
            // Shifts range from -16 to 16.
            const int dx = static_cast<int>(random() % 33) - 16;
            bool bSame = true;
            // The reference compares only the dots where both x and x + dx lie in 0 to nWidth - 1.
            // For dx = -3, it starts at x = 3.
            for (int x = std::max(x0, -dx); x <= std::min(x1, nWidth - 1 - dx); ++x)
                bSame = bSame && a.At(x) == b.At(x + dx);
            EXPECT_EQ(ShiftableRow::SameOver(a, b, dx, x0, x1, nWidth), bSame)
                << x0 << ".." << x1 << " at " << dx;
        }
    }
}

// AtLevelName names each case once for each vector level.
INSTANTIATE_TEST_SUITE_P(Rows, RowDifferenceTest, AtEveryLevel(kRowCases), [](const auto& info) {
    return AtLevelName(std::get<0>(info.param).pszName, std::get<1>(info.param));
});

} // namespace
