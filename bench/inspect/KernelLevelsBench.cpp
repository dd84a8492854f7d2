// The vector kernels of the inspector's core at each vector level the processor offers, one
// thread, each beside the floor of reading its input once: the shading of 1-bit rows, the two
// passes of drawing a level of the overview (the across pass also in its paired form), the window
// loops over rows of 12000 dots, and the window tallies of the selection figures over four layers
// of 12000 x 600 dots.
#include "bench/support/AtEachVectorLevel.h"
#include "bench/support/BesideFloor.h"
#include "bench/support/Floors.h"
#include "inspect/DotShader.h"
#include "inspect/FixedTaps.h"
#include "inspect/PairedFilter.h"
#include "inspect/WindowKernels.h"
#include "inspect/WindowTally.h"

#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kDots = 12000; // a row of the job
constexpr int kRows = 600;
constexpr int kPixels = 1600; // a row of the frame
constexpr int kCalls = 1000;  // a frame's rows, or a run of the job's

std::uint64_t ReadOnce(const void* p, std::size_t nBytes) {
    return bench::ReadEveryByte(static_cast<const std::uint8_t*>(p), nBytes, 1);
}

// A job of four layers whose dots are 0 or 255 (nColorBit 1) or any value (8).
InspectedJob MakeJob(unsigned nColorBit) {
    InspectedJob job;
    job.nColorBit = nColorBit;
    job.nDpiX = job.nDpiY = 720;
    cv::RNG rng(20240611 + nColorBit);
    for (int l = 0; l < 4; ++l) {
        cv::Mat layer(kRows, kDots, CV_8UC1);
        rng.fill(layer, cv::RNG::UNIFORM, 0, nColorBit == 1 ? 2 : 256);
        if (nColorBit == 1) layer *= 255;
        job.layers.push_back(layer);
    }
    return job;
}

const InspectedJob& OneBitJob() {
    static const InspectedJob job = MakeJob(1);
    return job;
}
const InspectedJob& EightBitJob() {
    static const InspectedJob job = MakeJob(8);
    return job;
}

void ReadLayersOnce(const InspectedJob& job) {
    for (const cv::Mat& layer : job.layers)
        benchmark::DoNotOptimize(ReadOnce(layer.data, layer.total()));
}

template <class T> std::vector<T> Random(std::size_t n, unsigned nMost, unsigned nSeed) {
    std::mt19937 rng(nSeed);
    std::vector<T> values(n);
    for (T& v : values)
        v = static_cast<T>(rng() % (nMost + 1));
    return values;
}

// Every row of the 1-bit job shaded, four plates.
void ShadeOneBitRows(benchmark::State& state) {
    const InspectedJob& job = OneBitJob();
    const PlateSet plates(4);
    const DotShader shader(plates, 1);
    std::vector<std::uint32_t> row(kDots);
    auto job_ = [&] {
        for (int y = 0; y < kRows; ++y)
            shader.ShadeRow(job, y, 0, kDots, row.data());
        benchmark::DoNotOptimize(row.data());
    };
    bench::RunBesideFloor(state, job_, [&] { ReadLayersOnce(job); }, {0, 1});
}

// The down pass: three texel rows of a frame's width of B, G, R, A values weighted into one row of
// column sums, for every row of a frame.
void SumTexelRowsOfAFrame(benchmark::State& state) {
    const std::size_t n = std::size_t{kPixels} * 4;
    const std::vector<std::uint8_t> texels = Random<std::uint8_t>(3 * n, 255, 3);
    const std::uint8_t* const rows[3] = {texels.data(), texels.data() + n, texels.data() + 2 * n};
    const std::uint16_t weights[3] = {9000, 16000, 7768};
    std::vector<std::uint32_t> scratch(n);
    std::vector<std::uint16_t> out(n);
    auto job = [&] {
        for (int c = 0; c < kCalls; ++c)
            SumTexelRows(3, rows, weights, n, scratch.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    };
    auto floor = [&] {
        for (int c = 0; c < kCalls; ++c)
            benchmark::DoNotOptimize(ReadOnce(texels.data(), texels.size()));
    };
    bench::RunBesideFloor(state, job, floor, {0, 1});
}

// The across pass of a frame: 1600 pixels from three taps each over the column sums of four
// channels, every row of the frame; state.range(0): in the paired form.
void FilterColumnSumsOfAFrame(benchmark::State& state) {
    const bool bPaired = state.range(0) != 0;
    constexpr int kTaps = 3;
    const int nTexels = kPixels * 2 + kTaps + 2;
    const std::vector<std::uint16_t> column =
        Random<std::uint16_t>(static_cast<std::size_t>(nTexels) * 4, 255 * 128, 5);
    std::vector<std::uint32_t> start(kPixels), inside(kPixels, FixedTaps::kOne);
    std::vector<std::uint16_t> weights(std::size_t{kPixels} * kTaps);
    for (int p = 0; p < kPixels; ++p) {
        start[static_cast<std::size_t>(p)] = static_cast<std::uint32_t>(2 * p);
        const std::uint16_t w = FixedTaps::kOne / 4;
        weights[static_cast<std::size_t>(p) * kTaps] = w;
        weights[static_cast<std::size_t>(p) * kTaps + 1] = FixedTaps::kOne / 2;
        weights[static_cast<std::size_t>(p) * kTaps + 2] = w;
    }
    std::vector<std::uint32_t> paired;
    if (bPaired && !PairTapWeights(kTaps, weights.data(), kPixels, paired)) {
        state.SkipWithError("the taps do not pair");
        return;
    }
    const std::uint32_t bg[3] = {19, 27, 38};
    std::vector<std::uint32_t> out(kPixels);
    auto job = [&] {
        for (int c = 0; c < kCalls; ++c)
            if (bPaired)
                FilterColumnSumsPaired(4, kTaps, column.data(), start.data(), paired.data(),
                                       inside.data(), FixedTaps::kOne, bg, kPixels, out.data());
            else
                FilterColumnSums(4, kTaps, column.data(), start.data(), weights.data(),
                                 inside.data(), FixedTaps::kOne, bg, kPixels, out.data());
        benchmark::DoNotOptimize(out.data());
    };
    auto floor = [&] {
        for (int c = 0; c < kCalls; ++c)
            benchmark::DoNotOptimize(ReadOnce(column.data(), column.size() * 2));
    };
    bench::RunBesideFloor(state, job, floor, {0, 1});
}

// The window loops that have a build for AVX2, each over rows of 12000 dots, kCalls rows.
enum WindowLoop : int {
    kMaxAndMin,
    kAddTotalsWide,
    kSubtractTotalsWide,
    kAddTotalsNarrow,
    kSubtractTotalsNarrow,
    kReplaceTotalsNarrow,
    kDivideTotals,
    kTotalsToCodes,
    kWindowMaxWide,
    kWindowMaxNarrow,
};

constexpr struct {
    const char* pszName;
    WindowLoop loop;
} kWindowLoops[] = {
    {"MaxAndMin", kMaxAndMin},
    {"AddTotalsWide", kAddTotalsWide},
    {"SubtractTotalsWide", kSubtractTotalsWide},
    {"AddTotalsNarrow", kAddTotalsNarrow},
    {"SubtractTotalsNarrow", kSubtractTotalsNarrow},
    {"ReplaceTotalsNarrow", kReplaceTotalsNarrow},
    {"DivideTotals", kDivideTotals},
    {"TotalsToCodes", kTotalsToCodes},
    {"WindowMaxAndAboveWide", kWindowMaxWide},
    {"WindowMaxAndAboveNarrow", kWindowMaxNarrow},
};

void WindowLoops(benchmark::State& state, WindowLoop loop) {
    const std::size_t n = kDots;
    const std::vector<std::uint16_t> totals = Random<std::uint16_t>(n, 4 * 3, 9);
    std::vector<std::uint16_t> slot = Random<std::uint16_t>(n, 4 * 3, 11);
    std::vector<std::uint32_t> wide = Random<std::uint32_t>(n, 1u << 30, 13),
                               wideB = Random<std::uint32_t>(n, 1u << 30, 15);
    std::vector<std::uint16_t> narrow = Random<std::uint16_t>(n, 4 * 3 * 31, 17);
    std::vector<std::uint16_t> multiples(n, 4 * 85);
    // The bytes each loop reads, for its floor, read from bytes of their own.
    const std::vector<std::uint8_t> floorBytes = Random<std::uint8_t>(8 * n, 255, 19);
    const std::size_t nRead[] = {8 * n, 6 * n, 6 * n, 4 * n, 4 * n,
                                 6 * n, 2 * n, 2 * n, 8 * n, 2 * n};
    std::uint32_t nMax = 0, nAbove = 0;
    auto job = [&] {
        for (int c = 0; c < kCalls; ++c)
            switch (loop) {
            case kMaxAndMin:
                MaxAndMin(wide.data(), wideB.data(), kDots, nMax, nAbove);
                break;
            case kAddTotalsWide:
                AddTotals(wide.data(), totals.data(), kDots);
                break;
            case kSubtractTotalsWide:
                SubtractTotals(wide.data(), totals.data(), kDots);
                break;
            case kAddTotalsNarrow:
                AddTotals(narrow.data(), totals.data(), kDots);
                break;
            case kSubtractTotalsNarrow:
                SubtractTotals(narrow.data(), totals.data(), kDots);
                break;
            case kReplaceTotalsNarrow:
                ReplaceTotals(narrow.data(), slot.data(), totals.data(), kDots);
                break;
            case kDivideTotals:
                DivideTotals(multiples.data(), kDots, 85);
                break;
            case kTotalsToCodes:
                nAbove += TotalsToCodes(multiples.data(), kDots, 85);
                break;
            case kWindowMaxWide:
                WindowMaxAndAbove(wide.data(), wideB.data(), kDots, 1u << 29, nMax, nAbove);
                break;
            case kWindowMaxNarrow:
                WindowMaxAndAbove(narrow.data(), kDots, 200, nMax, nAbove);
                break;
            }
        benchmark::DoNotOptimize(wide.data());
        benchmark::DoNotOptimize(narrow.data());
        benchmark::DoNotOptimize(multiples.data());
        benchmark::DoNotOptimize(nMax + nAbove);
    };
    auto floor = [&] {
        for (int c = 0; c < kCalls; ++c)
            benchmark::DoNotOptimize(ReadOnce(floorBytes.data(), nRead[loop]));
    };
    bench::RunBesideFloor(state, job, floor, {0, 1});
}

// The selection figures' tally over the whole job: state.range(0) the window's side, range(1) the
// depth (1: totals in codes, in 16 bits; 8: in 32 bits).
void TallyOfTheJob(benchmark::State& state) {
    const int nSide = static_cast<int>(state.range(0));
    const InspectedJob& job = state.range(1) == 1 ? OneBitJob() : EightBitJob();
    const unsigned nStep = state.range(1) == 1 ? 255 : 1;
    auto run = [&] {
        WindowTally tally(kDots, kRows, 4, 0, 0, kDots, kRows, nSide / 2, 300 * 255, nStep);
        std::vector<LayerTally> layers(4);
        const std::uint8_t* rows[4];
        for (int y = tally.FirstRow(); y < tally.EndRow(); ++y) {
            for (int l = 0; l < 4; ++l)
                rows[l] = job.layers[static_cast<std::size_t>(l)].ptr<std::uint8_t>(y);
            tally.AddRow(y, rows, layers.data());
        }
        benchmark::DoNotOptimize(tally.Tally());
        benchmark::DoNotOptimize(layers.data());
    };
    bench::RunBesideFloor(state, run, [&] { ReadLayersOnce(job); }, {0, 1});
}

void Timed(benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

[[maybe_unused]] const int kRegistered = [] {
    const VectorLevel top = VectorLevel::kAvx2;
    bench::RegisterAtEachLevel("BM_ShadeOneBitRows", ShadeOneBitRows, top, Timed);
    bench::RegisterAtEachLevel("BM_SumTexelRows", SumTexelRowsOfAFrame, top, Timed);
    bench::RegisterAtEachLevel("BM_FilterColumnSums", FilterColumnSumsOfAFrame, top,
                               [](benchmark::internal::Benchmark* b) {
                                   Timed(b);
                                   b->ArgName("paired")->Arg(0)->Arg(1);
                               });
    for (const auto& loop : kWindowLoops)
        bench::RegisterAtEachLevel(
            std::string("BM_WindowLoop_") + loop.pszName,
            [loop = loop.loop](benchmark::State& state) { WindowLoops(state, loop); }, top, Timed);
    bench::RegisterAtEachLevel(
        "BM_TallyOfTheJob", TallyOfTheJob, top, [](benchmark::internal::Benchmark* b) {
            Timed(b);
            b->ArgNames({"side", "bits"})->Args({11, 1})->Args({11, 8})->Args({31, 1});
        });
    return 0;
}();

} // namespace
