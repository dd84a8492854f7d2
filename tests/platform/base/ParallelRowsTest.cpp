// The reader, the writer, the conversions and the box-filter stretch split their rows with the
// row splitter; a gap or an overlap between its blocks would leave rows undone or done twice, and
// two blocks of one worker at once would share that worker's scratch.
#include "platform/base/ParallelRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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

// Each worker's blocks run one after another, with an index below the worker count, and the
// blocks of all workers still tile the rows.
TEST_P(ParallelRows, WorkerBlocksNeverOverlapInTime) {
    const RowsCase& t = GetParam();
    const std::size_t nWorkers = RowWorkerCount(t.nRows, t.nBytesPerRow);
    ASSERT_GE(nWorkers, 1u);
    std::vector<std::atomic<bool>> busy(nWorkers);
    std::atomic<bool> bBadWorker{false};
    std::atomic<bool> bSharedScratch{false};
    std::atomic<std::size_t> nDone{0};
    ForRowsInParallelByWorker(t.nRows, t.nBytesPerRow,
                              [&](std::size_t nWorker, std::size_t nBegin, std::size_t nEnd) {
                                  if (nWorker >= nWorkers) {
                                      bBadWorker = true;
                                      return;
                                  }
                                  if (busy[nWorker].exchange(true)) bSharedScratch = true;
                                  nDone += nEnd - nBegin;
                                  busy[nWorker] = false;
                              });
    EXPECT_FALSE(bBadWorker);
    EXPECT_FALSE(bSharedScratch);
    EXPECT_EQ(nDone, t.nRows);
}

// Every scratch object is made before any row is done, one per worker, and each call gets the
// one of the worker making it.
TEST_P(ParallelRows, ScratchIsOnePerWorker) {
    const RowsCase& t = GetParam();
    struct Scratch {
        std::size_t nRowsSeen = 0;
        std::atomic<bool>* pBusy;
    };
    std::vector<std::atomic<bool>> busy(RowWorkerCount(t.nRows, t.nBytesPerRow));
    std::size_t nMade = 0;
    std::atomic<bool> bRowBeforeAllMade{false};
    std::atomic<bool> bSharedScratch{false};
    std::atomic<std::size_t> nDone{0};
    ForRowsWithScratch(
        t.nRows, t.nBytesPerRow,
        [&] {
            return Scratch{0, &busy.at(nMade++)};
        },
        [&](Scratch& s, std::size_t nBegin, std::size_t nEnd) {
            if (nMade != busy.size()) bRowBeforeAllMade = true;
            if (s.pBusy->exchange(true)) bSharedScratch = true;
            s.nRowsSeen += nEnd - nBegin;
            nDone += nEnd - nBegin;
            *s.pBusy = false;
        });
    EXPECT_FALSE(bRowBeforeAllMade);
    EXPECT_FALSE(bSharedScratch);
    EXPECT_EQ(nDone, t.nRows);
    EXPECT_EQ(nMade, t.nRows == 0 ? 0u : busy.size());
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
