// The offset search against a plain count over its sampled rows at every shift: whether a plate's
// samples are counted as they come or kept until its first change, the offset is the same.
#include "reduce/OffsetSearch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

struct SearchCase {
    const char* pszName;
    bool bPacked;
    int nRows;
    int nChangedFrom; // B is A moved by (3, -2) from this row on; the first change comes there
};

const SearchCase kSearchCases[] = {
    {"packed_change_at_the_top", true, 90, 0},
    {"packed_change_late", true, 140, 100},
    {"keys_change_late", false, 120, 70},
    {"packed_no_change_until_the_last_rows", true, 80, 75},
};

class OffsetSearchTest : public testing::TestWithParam<SearchCase> {};

TEST_P(OffsetSearchTest, FindsTheShiftAPlainCountOfItsSamplesFinds) {
    const SearchCase& c = GetParam();
    constexpr int kWidth = 150;
    std::mt19937 random(17);
    // Rows of A, and of B: A's dots, moved by (3, -2) from nChangedFrom on.
    std::vector<std::vector<std::uint8_t>> a(static_cast<std::size_t>(c.nRows)), b = a;
    for (auto& row : a) {
        row.resize(kWidth);
        for (auto& v : row)
            v = random() % 2 ? 255 : 0;
    }
    const auto aAt = [&](int x, int y) -> std::uint8_t {
        return x < 0 || y < 0 || x >= kWidth || y >= c.nRows
                   ? 0
                   : a[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
    };
    for (int y = 0; y < c.nRows; ++y) {
        b[static_cast<std::size_t>(y)].resize(kWidth);
        for (int x = 0; x < kWidth; ++x)
            b[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
                y >= c.nChangedFrom ? aAt(x - 3, y + 2) : aAt(x, y);
    }
    std::vector<std::uint8_t> keys(256);
    for (int v = 0; v < 256; ++v)
        keys[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(v);
    const auto rowOf = [&](const std::vector<std::vector<std::uint8_t>>& job, int y) {
        ShiftableRow row;
        row.Prepare(c.bPacked, kWidth);
        if (y >= 0 && y < c.nRows)
            row.SetValues(job[static_cast<std::size_t>(y)].data(), kWidth, keys.data());
        return row;
    };

    OffsetSearch search(1, c.nRows, c.bPacked, kWidth);
    for (int y = 0; y < c.nRows; ++y) {
        if (search.NeedsRow(y)) {
            search.RowOfA(0, y) = rowOf(a, y);
            search.RowOfB(0, y) = rowOf(b, y);
        }
        if (y >= c.nChangedFrom) search.MarkChanged(0);
        search.RowDone(y);
    }
    search.Finish();

    // The plain count: each sampled row of A against B's rows around it, at every shift; the
    // fewest changed dots win, ties going to (0, 0), then to the nearest.
    const auto count = [&](int dx, int dy) {
        std::uint64_t n = 0;
        for (const int y : search.SampledRows())
            n += ShiftableRow::CountDifferent(rowOf(a, y), rowOf(b, y + dy), dx);
        return n;
    };
    std::array<int, 2> best{0, 0};
    std::uint64_t nBest = count(0, 0);
    for (int dy = -16; dy <= 16; ++dy)
        for (int dx = -16; dx <= 16; ++dx) {
            const std::uint64_t n = count(dx, dy);
            if (n < nBest || (n == nBest && std::abs(dx) + std::abs(dy) <
                                                std::abs(best[0]) + std::abs(best[1]))) {
                nBest = n;
                best = {dx, dy};
            }
        }
    EXPECT_EQ(search.Offset(0), best);
}

INSTANTIATE_TEST_SUITE_P(Plates, OffsetSearchTest, testing::ValuesIn(kSearchCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

} // namespace
