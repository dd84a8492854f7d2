// The vector kernels of tintarium-cli at each vector level the processor offers, one thread, on
// the rows of a 4 x 12000-dot 1-bit job reduced to 1024 x 768 pixels, each beside the floor of
// reading its input once: the coverage count of packed rows (info), the dot counts, the lane fold
// and the two-light means of the reduced composite (render --composite --fit).
#include "bench/support/AtEachVectorLevel.h"
#include "bench/support/BesideFloor.h"
#include "bench/support/Floors.h"
#include "reduce/AreaGrid.h"
#include "reduce/CompositeDotCounts.h"
#include "reduce/InkCoverage.h"
#include "reduce/LaneFold.h"
#include "reduce/TwoLightMeans.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr std::uint32_t kWidth = 12000;
constexpr std::size_t kRows = 2000;
constexpr std::size_t kRowBytes = kWidth / 8;
constexpr std::size_t kWords = (kWidth + 63) / 64;
constexpr std::uint32_t kOutWidth = 1024, kOutHeight = 768;

// Random bytes, the same every run.
std::vector<std::uint8_t> RandomBytes(std::size_t nBytes, std::uint64_t nSeed) {
    std::vector<std::uint8_t> bytes(nBytes);
    std::mt19937_64 random(nSeed);
    for (std::size_t i = 0; i + 8 <= nBytes; i += 8) {
        const std::uint64_t n = random();
        std::memcpy(bytes.data() + i, &n, 8);
    }
    return bytes;
}

// Four inks' rows one after another, as a 1-bit job stores them, about half the dots inked.
const std::vector<std::uint8_t>& PackedRows() {
    static const std::vector<std::uint8_t> rows = RandomBytes(4 * kRowBytes * kRows, 5);
    return rows;
}

std::uint64_t ReadOnce(const void* p, std::size_t nBytes) {
    return bench::ReadEveryByte(static_cast<const std::uint8_t*>(p), nBytes, 1);
}

void CoverageOfPackedRows(benchmark::State& state) {
    const std::vector<std::uint8_t>& rows = PackedRows();
    auto job = [&] {
        DotSums sums[4];
        InkSums total;
        for (std::size_t y = 0; y < kRows; ++y) {
            const std::uint8_t* pRow = rows.data() + y * 4 * kRowBytes;
            const std::uint8_t* const inks[4] = {pRow, pRow + kRowBytes, pRow + 2 * kRowBytes,
                                                 pRow + 3 * kRowBytes};
            AddPackedOneBitRow(inks, 4, kRowBytes, kWidth, sums, &total);
        }
        benchmark::DoNotOptimize(sums);
        benchmark::DoNotOptimize(total);
    };
    bench::RunBesideFloor(
        state, job, [&] { benchmark::DoNotOptimize(ReadOnce(rows.data(), rows.size())); }, {0, 1});
}

// Counts of every row, kMostRows at a time; state.range(0): the three counts where a primary's ink
// and black darken alike, else all seven.
void CompositeCounts(benchmark::State& state) {
    const std::vector<std::uint8_t>& rows = PackedRows();
    CompositeDotCounts::PackedRows packed;
    for (int n = 0; n < 4; ++n) {
        packed.pInks[n] = rows.data() + static_cast<std::size_t>(n) * kRowBytes;
        packed.strides[n] = 4 * kRowBytes;
    }
    packed.nRowBytes = kRowBytes;
    CompositeDotCounts counts(state.range(0) != 0, 0, kWords);
    auto job = [&] {
        for (std::size_t y = 0; y < kRows; y += CompositeDotCounts::kMostRows) {
            counts.AddRows(packed, y,
                           std::min<std::size_t>(CompositeDotCounts::kMostRows, kRows - y));
            counts.Clear();
        }
    };
    bench::RunBesideFloor(
        state, job, [&] { benchmark::DoNotOptimize(ReadOnce(rows.data(), rows.size())); }, {0, 1});
}

// The fold of 15 rows' counts (four slices, three lanes) and an edge row into the 1024 pixels of a
// row, once for every 15 rows.
void FoldOfCounts(benchmark::State& state) {
    const std::vector<std::uint8_t> words = RandomBytes(kWords * 4 * kFoldLanes * 8, 7);
    const std::vector<std::uint8_t> edgeWords = RandomBytes(kWords * kFoldLanes * 8, 9);
    const AreaGrid grid(kWidth, kRows, kOutWidth, kOutHeight);
    std::vector<FoldMark> marks;
    std::vector<FoldColumn> columns;
    std::uint64_t nMostDots = 0;
    const auto markAt = [](std::uint32_t nDot) {
        return FoldMark{nDot / 64, (std::uint64_t{1} << (nDot % 64)) - 1, nDot / 64, nDot % 64};
    };
    for (std::uint32_t p = 0; p < kOutWidth; ++p) {
        const AreaGrid::PixelSpan& span = grid.Columns()[p];
        marks.push_back(markAt(span.nFirst));
        FoldColumn col;
        col.nFirstShort = kOutWidth - span.nFirstWeight;
        col.nLastShort = span.nLast > span.nFirst ? kOutWidth - span.nLastWeight : 0;
        col.bSharesLast = p + 1 < kOutWidth && grid.Columns()[p + 1].nFirst == span.nLast;
        columns.push_back(col);
        nMostDots = std::max<std::uint64_t>(nMostDots, span.nLast - span.nFirst + 1);
    }
    marks.push_back(markAt(kWidth - 1));
    const FoldRow row{marks.data(), columns.data(), kOutWidth, kOutWidth, nMostDots};
    std::vector<std::uint64_t> sums(kOutWidth * kFoldLanes), next(sums.size());
    const FoldInput counts{reinterpret_cast<const std::uint64_t*>(words.data()), 4, 768, 0};
    const FoldInput edge{reinterpret_cast<const std::uint64_t*>(edgeWords.data()), 1, 300, 468};
    constexpr std::size_t kFolds = kRows / CompositeDotCounts::kMostRows;
    auto job = [&] {
        for (std::size_t n = 0; n < kFolds; ++n)
            FoldLanes(counts, edge, 3, row, sums.data(), next.data());
        benchmark::DoNotOptimize(sums.data());
    };
    auto floor = [&] {
        for (std::size_t n = 0; n < kFolds; ++n) {
            benchmark::DoNotOptimize(ReadOnce(words.data(), words.size()));
            benchmark::DoNotOptimize(ReadOnce(edgeWords.data(), edgeWords.size()));
        }
    };
    bench::RunBesideFloor(state, job, floor, {0, 1});
}

// The means of the 1024 x 768 pixels of a 12000 x 9000-dot job from their sums.
void MeansOfTwoLights(benchmark::State& state) {
    const AreaGrid grid(kWidth, 9000, kOutWidth, kOutHeight);
    std::vector<std::uint64_t> sums(std::size_t{kOutWidth} * kFoldLanes);
    std::mt19937_64 random(11);
    for (std::uint64_t& nSum : sums)
        nSum = random() % (grid.Area() + 1);
    std::vector<std::uint8_t> rgb(3 * std::size_t{kOutWidth});
    auto job = [&] {
        for (std::uint32_t y = 0; y < kOutHeight; ++y)
            TwoLightMeans(grid, 255, 0, sums.data(), kOutWidth, rgb.data());
        benchmark::DoNotOptimize(rgb.data());
    };
    // What the means read: the first four of a pixel's eight sums, half the sums' bytes.
    auto floor = [&] {
        for (std::uint32_t y = 0; y < kOutHeight; ++y)
            benchmark::DoNotOptimize(ReadOnce(sums.data(), sums.size() * 4));
    };
    bench::RunBesideFloor(state, job, floor, {0, 1});
}

void Timed(benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

[[maybe_unused]] const int kRegistered = [] {
    bench::RegisterAtEachLevel("BM_CoverageOfPackedRows", CoverageOfPackedRows, VectorLevel::kAvx2,
                               Timed);
    bench::RegisterAtEachLevel("BM_CompositeCounts", CompositeCounts, VectorLevel::kAvx2,
                               [](benchmark::internal::Benchmark* b) {
                                   Timed(b);
                                   b->ArgName("ink_or_black")->Arg(1)->Arg(0);
                               });
    bench::RegisterAtEachLevel("BM_FoldOfCounts", FoldOfCounts, VectorLevel::kAvx512, Timed);
    bench::RegisterAtEachLevel("BM_MeansOfTwoLights", MeansOfTwoLights, VectorLevel::kAvx512,
                               Timed);
    return 0;
}();

} // namespace
