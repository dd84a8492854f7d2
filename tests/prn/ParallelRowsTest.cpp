// The reader, the writer and the conversions split their rows with ForRowsInParallel; a gap or an
// overlap between its blocks would leave rows undone or done twice.
#include "prn/ParallelRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct RowsCase {
    const char* name;
    std::size_t nRows;
    std::size_t nBytesPerRow;
};

class ParallelRows : public testing::TestWithParam<RowsCase> {};

// The blocks, put in order, run from row 0 to the last row without gap, overlap or empty block.
TEST_P(ParallelRows, BlocksTileTheRowsExactly) {
    const RowsCase& t = GetParam();
    std::mutex mutex;
    std::vector<std::pair<std::size_t, std::size_t>> blocks;
    ForRowsInParallel(t.nRows, t.nBytesPerRow, [&](std::size_t nBegin, std::size_t nEnd) {
        std::lock_guard<std::mutex> lock(mutex);
        blocks.emplace_back(nBegin, nEnd);
    });
    std::sort(blocks.begin(), blocks.end());
    std::size_t nNext = 0;
    for (const auto& [nBegin, nEnd] : blocks) {
        EXPECT_EQ(nBegin, nNext);
        EXPECT_LT(nBegin, nEnd);
        nNext = nEnd;
    }
    EXPECT_EQ(nNext, t.nRows);
}

INSTANTIATE_TEST_SUITE_P(Images, ParallelRows,
                         testing::Values(RowsCase{"NoRows", 0, 100}, RowsCase{"EmptyRows", 100, 0},
                                         RowsCase{"OneHugeRow", 1, std::size_t{1} << 32},
                                         RowsCase{"FewerRowsThanCores", 3, std::size_t{1} << 32},
                                         RowsCase{"SmallImage", 1000, 1000},
                                         RowsCase{"LargeImageOddRows", 4097, 4096},
                                         RowsCase{"MostRowsAnImageCanHave", INT_MAX, 512}),
                         [](const testing::TestParamInfo<RowsCase>& info) {
                             return info.param.name;
                         });

} // namespace
