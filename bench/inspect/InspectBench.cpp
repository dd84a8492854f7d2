// The inspector's core on four 12000 x 9000 1-bit layers (about A3 at 720 dpi): a 1600 x 1000
// frame with every plate and the total-ink overlay at fit, 1:1 and a sweep of magnifications up
// to 32x held to the frame-time limits (16 ms, 8 ms at fit and 1:1), and a pan step that reuses
// the last frame, beside the floor of writing the frame once on the threads
// the renderer uses; the readout at the 101 x 101 window held to 1 ms, beside reading the window's
// dots once; the selection figures over the whole job beside reading every layer once on the
// threads the statistics use (allowed 1.5 x); the overview beside reading every layer once;
// switching the proof on (the transform and, at 1, 2 and 4 bits, its table of every code
// combination) held to a frame, 16 ms, beside writing the table once.
#include "bench/support/BesideFloor.h"
#include "bench/support/Floors.h"
#include "color/ProofTransform.h"
#include "inspect/ProofColours.h"
#include "inspect/Readout.h"
#include "inspect/SelectionStats.h"
#include "inspect/ViewRenderer.h"

#include <memory>

namespace {

constexpr int kCols = 12000;
constexpr int kRows = 9000;
constexpr int kViewW = 1600;
constexpr int kViewH = 1000;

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

// Reads every byte of every layer once, each layer split over nThreads.
void ReadEveryLayerOnce(const InspectedJob& job, unsigned nThreads) {
    for (const cv::Mat& layer : job.layers)
        benchmark::DoNotOptimize(bench::ReadEveryByte(layer.data, layer.total(), nThreads));
}

// One frame beside writing the frame's memory once, held to the frame-time limit.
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
    std::uint8_t nFill = 0;
    bench::RunBesideFloor(
        state, [&] { w.renderer->Render(view, w.plates, overlay, target); },
        [&] {
            bench::WriteEveryByte(reinterpret_cast<std::uint8_t*>(frame.data()), frame.size() * 4,
                                  bench::WorkerThreads(), ++nFill);
        },
        {0, bench::WorkerThreads(), dLimitMs});
    if (w.renderer->LastWasApproximate()) state.SkipWithError("the frame was an approximation");
}

void BM_FrameAtFit(benchmark::State& state) {
    RunFrame(state, 0, 8);
}
void BM_FrameAtOneToOne(benchmark::State& state) {
    RunFrame(state, 1, 8);
}
BENCHMARK(BM_FrameAtFit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(BM_FrameAtOneToOne)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

// The sweep from fit to 32x, in device pixels per dot x 1000 (9x reduced is below fit here,
// 1/7.9 just above 8 dots per pixel: the reductions' most texels per pixel).
void BM_FrameAtZoom(benchmark::State& state) {
    RunFrame(state, static_cast<double>(state.range(0)) / 1000, 16);
}
BENCHMARK(BM_FrameAtZoom)
    ->Arg(1000 / 9 + 1)
    ->Arg(126)
    ->Arg(250)
    ->Arg(400)
    ->Arg(500)
    ->Arg(667)
    ->Arg(2000)
    ->Arg(8000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(30);

// One step of a pan at fit, at 1:1 and at 8x: the view moves 16 device pixels right and 8 down,
// so the last picture is shifted and two strips are drawn, beside writing the frame once.
void BM_PanStep(benchmark::State& state) {
    Workload& w = Workload::Get();
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(kViewW) * kViewH);
    const RenderTarget target{reinterpret_cast<std::uint8_t*>(frame.data()), kViewW, kViewH,
                              kViewW * 4, PixelFormat::Rgb32};
    const double dFit = FitZoom(kCols, kRows, 720, 720, false, kViewW, kViewH);
    const double dZoom = state.range(0) == 0 ? dFit : static_cast<double>(state.range(0));
    ViewGeometry view;
    view.dPixelsPerDotX = view.dPixelsPerDotY = dZoom;
    view.dOriginX = kCols / 4.0;
    view.dOriginY = kRows / 4.0;
    OverlaySettings overlay;
    overlay.bEnabled = true;
    overlay.nWindow = OverlaySettings::DefaultWindow(1);
    w.renderer->Render(view, w.plates, overlay, target);
    int nStep = 0;
    std::uint8_t nFill = 0;
    bench::RunBesideFloor(
        state,
        [&] {
            // Back and forth, so that the view stays over the job.
            const double dSign = (nStep++ / 8) % 2 == 0 ? 1 : -1;
            view.dOriginX += dSign * 16 / dZoom;
            view.dOriginY += dSign * 8 / dZoom;
            w.renderer->Pan(view, w.plates, overlay, target);
        },
        [&] {
            bench::WriteEveryByte(reinterpret_cast<std::uint8_t*>(frame.data()), frame.size() * 4,
                                  bench::WorkerThreads(), ++nFill);
        },
        {0, bench::WorkerThreads(), 16});
    if (!w.renderer->LastWasShifted()) state.SkipWithError("the pan drew the whole frame");
}
BENCHMARK(BM_PanStep)
    ->Arg(0)
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(30);

void BM_ReadoutWindow101(benchmark::State& state) {
    Workload& w = Workload::Get();
    double dX = 5000;
    auto readout = [&] {
        benchmark::DoNotOptimize(ReadAt(w.job, dX, 4000, 101));
        dX += 1;
    };
    // The window's dots in every layer, read once.
    auto floor = [&] {
        std::uint64_t nSum = 0;
        for (const cv::Mat& layer : w.job.layers)
            for (int y = 4000 - 50; y <= 4000 + 50; ++y)
                nSum += bench::ReadEveryByte(layer.ptr(y) + static_cast<int>(dX) - 50, 101, 1);
        benchmark::DoNotOptimize(nSum);
    };
    bench::RunBesideFloor(state, readout, floor, {0, 1, 1.0});
}
BENCHMARK(BM_ReadoutWindow101)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

void StatsBesideReadPass(benchmark::State& state, int nWindow) {
    Workload& w = Workload::Get();
    bench::RunBesideFloor(
        state,
        [&] {
            benchmark::DoNotOptimize(MeasureSelection(w.job, {0, 0, kCols, kRows}, nWindow, 300));
        },
        [&] { ReadEveryLayerOnce(w.job, bench::WorkerThreads()); }, {1.5, bench::WorkerThreads()});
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
    bench::RunBesideFloor(
        state,
        [&] {
            benchmark::DoNotOptimize(InkLevels::Build(w.job, {}));
            benchmark::DoNotOptimize(LightLevels::Build(w.job, DotShader(w.plates, 1), {}));
        },
        [&] { ReadEveryLayerOnce(w.job, 1); }, {0, 1});
    state.counters["overview_mb"] = OverviewBytes(kCols, kRows, 4) / 1e6;
    state.counters["layers_mb"] = 4.0 * kCols * kRows / 1e6;
}
BENCHMARK(BM_BuildOverview)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// What switching the proof on costs for a job of range(0) bits a dot: opening the profile, making
// the transforms and the colours of every combination of codes.
void BM_ProofSwitchOn(benchmark::State& state) {
    const unsigned nColorBit = static_cast<unsigned>(state.range(0));
    std::vector<std::uint32_t> table(nColorBit < 8 ? std::size_t{1} << (4 * nColorBit) : 0);
    std::uint8_t nFill = 0;
    bench::RunBesideFloor(
        state,
        [&] {
            std::string sError;
            std::shared_ptr<const ProofTransform> transform =
                ProofTransform::Make(ProofSettings{}, sError);
            if (!transform) state.SkipWithError(sError.c_str());
            return ProofColours::Make(std::move(transform), nColorBit);
        },
        [&] {
            bench::WriteEveryByte(reinterpret_cast<std::uint8_t*>(table.data()), table.size() * 4,
                                  1, ++nFill);
        },
        {0, 1, 16});
}
BENCHMARK(BM_ProofSwitchOn)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

} // namespace
