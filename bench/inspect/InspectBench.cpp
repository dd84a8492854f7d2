// The inspector's core on four 12000 x 9000 1-bit layers (about A3 at 720 dpi): a 1600 x 1000
// frame with every plate and the total-ink overlay at fit, 1:1, 0.5x, just above 8 dots per pixel
// (the reductions' most texels per pixel), 8x and 32x beside the frame-time limits (16 ms, 8 ms
// at fit and 1:1), beside filling the frame once and with both threads' processor time; the readout
// at the 101 x 101 window beside its 1 ms limit; the selection figures over the whole job beside a
// two-thread pass that reads every layer once (allowed 1.5 x).
#include "inspect/Readout.h"
#include "inspect/SelectionStats.h"
#include "inspect/ViewRenderer.h"
#include "prn/ParallelRows.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

constexpr int kCols = 12000;
constexpr int kRows = 9000;
constexpr int kViewW = 1600;
constexpr int kViewH = 1000;

// The processor time of every thread of the process, in seconds: on a shared, loaded machine
// it says what the work cost where the wall clock also counts the waits for a core.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

template <typename Fn> double Seconds(Fn&& fn) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The job with its overview levels, built once for the process.
struct Workload {
    InspectedJob job;
    PlateSet plates{4};
    std::unique_ptr<ViewRenderer> renderer;

    Workload() {
        job.nColorBit = 1;
        job.nDpiX = job.nDpiY = 720;
        cv::RNG rng(20240611);
        for (int l = 0; l < 4; ++l) {
            // Random codes, as read back: 0 or 255.
            cv::Mat layer(kRows, kCols, CV_8UC1);
            rng.fill(layer, cv::RNG::UNIFORM, 0, 2);
            layer *= 255;
            job.layers.push_back(layer);
        }
        renderer = std::make_unique<ViewRenderer>(job);
        renderer->SetInkLevels(std::make_shared<InkLevels>(*InkLevels::Build(job, {})));
        renderer->SetLightLevels(std::make_shared<LightLevels>(
            *LightLevels::Build(job, DotShader(plates, job.nColorBit), {})));
    }

    static Workload& Get() {
        static Workload workload;
        return workload;
    }
};

// Each iteration times one frame and one fill of the frame's memory; counters: the frame and
// the fill in ms and the frame-time limit.
void RunFrame(benchmark::State& state, double dZoom, double dLimitMs) {
    Workload& w = Workload::Get();
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(kViewW) * kViewH);
    const RenderTarget target{reinterpret_cast<std::uint8_t*>(frame.data()), kViewW, kViewH,
                              kViewW * 4, PixelFormat::Rgb32};
    if (dZoom <= 0) dZoom = FitZoom(kCols, kRows, 720, 720, false, kViewW, kViewH);
    ViewGeometry view;
    view.dPixelsPerDotX = view.dPixelsPerDotY = dZoom;
    // Centred on the job, so that every pixel shows dots.
    view.dOriginX = dZoom < FitZoom(kCols, kRows, 720, 720, false, kViewW, kViewH) * 1.01
                        ? 0
                        : kCols / 2.0 - kViewW / 2.0 / dZoom;
    view.dOriginY = view.dOriginX == 0 ? 0 : kRows / 2.0 - kViewH / 2.0 / dZoom;
    OverlaySettings overlay;
    overlay.bEnabled = true;
    overlay.nWindow = OverlaySettings::DefaultWindow(1);
    w.renderer->Render(view, w.plates, overlay, target);
    double dFrame = 0, dFill = 0, dBest = 1e300, dCpu = 0;
    int nRuns = 0;
    for (auto _ : state) {
        const double dCpuStart = ProcessCpuSeconds();
        const double d = Seconds([&] { w.renderer->Render(view, w.plates, overlay, target); });
        dCpu += ProcessCpuSeconds() - dCpuStart;
        dFill += Seconds([&] { std::memset(frame.data(), nRuns, frame.size() * 4); });
        benchmark::DoNotOptimize(frame.data());
        state.SetIterationTime(d);
        dFrame += d;
        dBest = std::min(dBest, d);
        ++nRuns;
    }
    if (w.renderer->LastWasApproximate()) state.SkipWithError("the frame was an approximation");
    state.counters["frame_ms"] = 1000 * dFrame / nRuns;
    state.counters["best_frame_ms"] = 1000 * dBest;
    // Both threads' processor time: the frame's wall time on an idle machine lies between this
    // and half of it.
    state.counters["frame_cpu_ms"] = 1000 * dCpu / nRuns;
    state.counters["fill_ms"] = 1000 * dFill / nRuns;
    state.counters["limit_ms"] = dLimitMs;
}

void BM_FrameAtFit(benchmark::State& state) {
    RunFrame(state, 0, 8);
}
void BM_FrameAtOneToOne(benchmark::State& state) {
    RunFrame(state, 1, 8);
}
void BM_FrameAtHalf(benchmark::State& state) {
    RunFrame(state, 0.5, 16);
}
// Just above 8 dots per pixel: the reductions' most texels per pixel.
void BM_FrameAtOneEighth(benchmark::State& state) {
    RunFrame(state, 1 / 7.9, 16);
}
void BM_FrameAt8x(benchmark::State& state) {
    RunFrame(state, 8, 16);
}
void BM_FrameAt32x(benchmark::State& state) {
    RunFrame(state, 32, 16);
}
BENCHMARK(BM_FrameAtFit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(BM_FrameAtOneToOne)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(BM_FrameAtHalf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(BM_FrameAtOneEighth)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(BM_FrameAt8x)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(BM_FrameAt32x)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

void BM_ReadoutWindow101(benchmark::State& state) {
    Workload& w = Workload::Get();
    double dX = 5000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadAt(w.job, dX, 4000, 101));
        dX += 1;
    }
    state.counters["limit_ms"] = 1;
}
BENCHMARK(BM_ReadoutWindow101)->Unit(benchmark::kMillisecond)->Iterations(200);

// Every byte of every layer read once, rows shared between cores as the statistics share them.
void ReadEveryLayerOnce(const InspectedJob& job, std::vector<std::uint64_t>& sums) {
    ForRowsInParallel(kRows, kCols * 4, [&](std::size_t nBegin, std::size_t nEnd) {
        std::uint64_t nSum = 0;
        for (const cv::Mat& layer : job.layers)
            for (std::size_t y = nBegin; y < nEnd; ++y) {
                const std::uint8_t* p = layer.ptr<std::uint8_t>(static_cast<int>(y));
                std::uint32_t nRow = 0;
                for (int x = 0; x < kCols; ++x)
                    nRow += p[x];
                nSum += nRow;
            }
        sums[nBegin] = nSum;
    });
}

void StatsBesideReadPass(benchmark::State& state, int nWindow) {
    Workload& w = Workload::Get();
    std::vector<std::uint64_t> sums(kRows);
    double dStats = 0, dRead = 0;
    int nRuns = 0;
    for (auto _ : state) {
        double d = 0;
        const auto stats = [&] {
            benchmark::DoNotOptimize(MeasureSelection(w.job, {0, 0, kCols, kRows}, nWindow, 300));
        };
        const auto read = [&] { ReadEveryLayerOnce(w.job, sums); };
        if (nRuns % 2 == 0) {
            d = Seconds(stats);
            dRead += Seconds(read);
        } else {
            dRead += Seconds(read);
            d = Seconds(stats);
        }
        state.SetIterationTime(d);
        dStats += d;
        ++nRuns;
    }
    state.counters["stats_ms"] = 1000 * dStats / nRuns;
    state.counters["read_pass_ms"] = 1000 * dRead / nRuns;
    state.counters["ratio"] = dStats / dRead;
    state.counters["allowed"] = 1.5;
}

void BM_StatsWholeJobWindow1(benchmark::State& state) {
    StatsBesideReadPass(state, 1);
}
void BM_StatsWholeJobWindow11(benchmark::State& state) {
    StatsBesideReadPass(state, 11);
}
BENCHMARK(BM_StatsWholeJobWindow1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);
BENCHMARK(BM_StatsWholeJobWindow11)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);

void BM_BuildOverview(benchmark::State& state) {
    Workload& w = Workload::Get();
    for (auto _ : state) {
        benchmark::DoNotOptimize(InkLevels::Build(w.job, {}));
        benchmark::DoNotOptimize(LightLevels::Build(w.job, DotShader(w.plates, 1), {}));
    }
    state.counters["overview_mb"] = OverviewBytes(kCols, kRows, 4) / 1e6;
    state.counters["layers_mb"] = 4.0 * kCols * kRows / 1e6;
}
BENCHMARK(BM_BuildOverview)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
