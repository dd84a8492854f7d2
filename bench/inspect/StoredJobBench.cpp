// The inspector on jobs read from their files, photo-like halftones written for the run: a 1-bit
// A3 job at 720 dpi (4 x 12000 x 9000), a 1-bit B1 sheet at 2400 dpi (4 x 66142 x 94488, 3.1 GB,
// skipped with a message where the disk lacks room) and an 8-bit job of 4 x 16000 x 16000 (1 GB).
// Each figure beside its floor:
//   - open to first picture (the header, then a 1600 x 1000 frame at fit from the rows under the
//     pixel rows) beside reading those rows' slots once, held to 1 s;
//   - the overview (ink and light levels built in one pass, side by side on two threads, as the
//     window builds them) beside reading the file once on two threads, held to 2 x at one bit, with
//     the anonymous resident memory of the process (RssAnon) while the levels are held;
//   - frames of 1600 x 1000 with the total-ink overlay at fit, 1:1, 1/4 and 8x: the quick frame
//     the view shows at once (held to 16 ms) and the full one drawn in the background (held to
//     100 ms at one bit), beside writing the frame once on the renderer's threads;
//   - the same frames with the colour-managed proof on, beside them with it off, on the 1-bit A3
//   job
//     and the 8-bit job, held to the same limits;
//   - the readout with an 11 x 11 window, held to 1 ms;
//   - the figures of a selection in the last quarter, beside the pass down to it.
// The file is in the page cache, as after a first opening.
#include "bench/inspect/HalftoneJobFile.h"
#include "bench/support/BesideFloor.h"
#include "bench/support/Floors.h"
#include "color/ProofTransform.h"
#include "inspect/Overview.h"
#include "inspect/Readout.h"
#include "inspect/SelectionStats.h"
#include "inspect/ViewRenderer.h"
#include "prn/PrnBandReader.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kViewW = 1600;
constexpr int kViewH = 1000;

const bench::HalftoneJob kJobs[] = {
    {12000, 9000, 4, 1, 720},
    {66142, 94488, 4, 1, 2400},
    {16000, 16000, 4, 8, 1200},
};

struct ScratchFolder {
    fs::path dir;
    ScratchFolder() {
        dir = fs::temp_directory_path() / ("tintarium-stored-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// The path of job n, written on first use; empty with the reason when it cannot be.
std::string JobPath(std::size_t n, std::string& sWhy) {
    static ScratchFolder scratch;
    static std::map<std::size_t, std::string> written;
    if (auto it = written.find(n); it != written.end()) return it->second;
    const bench::HalftoneJob& job = kJobs[n];
    std::error_code ec;
    const fs::space_info space = fs::space(scratch.dir, ec);
    // Room for the job and a margin for everything else on the disk.
    if (ec || space.available < job.FileBytes() + (std::uint64_t{1} << 30)) {
        sWhy = "not enough room on the disk for a job of " + std::to_string(job.FileBytes() >> 20) +
               " MiB";
        return {};
    }
    const std::string sPath = (scratch.dir / ("job" + std::to_string(n) + ".prn")).string();
    if (!bench::WriteHalftoneJob(job, sPath)) {
        sWhy = "the job could not be written";
        return {};
    }
    written[n] = sPath;
    return sPath;
}

double RssAnonMB() {
    std::ifstream status("/proc/self/status");
    for (std::string sLine; std::getline(status, sLine);)
        if (sLine.rfind("RssAnon:", 0) == 0) return std::stod(sLine.substr(8)) / 1024.0;
    return 0;
}

// Reads [nFrom, nTo) of the file in pieces of 4 MiB.
void ReadRange(int fd, std::uint64_t nFrom, std::uint64_t nTo) {
    std::vector<std::uint8_t> piece(std::size_t{4} << 20);
    for (std::uint64_t n = nFrom; n < nTo;) {
        const ssize_t nRead =
            ::pread(fd, piece.data(), std::min<std::uint64_t>(piece.size(), nTo - n),
                    static_cast<off_t>(n));
        if (nRead <= 0) return;
        benchmark::DoNotOptimize(piece.data());
        n += static_cast<std::uint64_t>(nRead);
    }
}

// The whole file read once, split between nThreads.
void ReadFileOnce(const std::string& sPath, unsigned nThreads) {
    const int fd = ::open(sPath.c_str(), O_RDONLY);
    if (fd < 0) return;
    const std::uint64_t nBytes = fs::file_size(sPath);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < nThreads; ++t)
        threads.emplace_back(ReadRange, fd, nBytes * t / nThreads, nBytes * (t + 1) / nThreads);
    for (std::thread& thread : threads)
        thread.join();
    ::close(fd);
}

ViewGeometry FitView(const InspectedJob& job) {
    const double dFit =
        FitZoom(job.Width(), job.Height(), job.nDpiX, job.nDpiY, false, kViewW, kViewH);
    return {0, 0, dFit, dFit};
}

// A view of the job's middle at dZoom pixels per dot (fit when 0).
ViewGeometry ViewAt(const InspectedJob& job, double dZoom) {
    if (dZoom <= 0) return FitView(job);
    return {job.Width() / 2.0 - kViewW / 2.0 / dZoom, job.Height() / 2.0 - kViewH / 2.0 / dZoom,
            dZoom, dZoom};
}

OverlaySettings Overlay(const InspectedJob& job) {
    OverlaySettings overlay;
    overlay.bEnabled = true;
    overlay.nWindow = OverlaySettings::DefaultWindow(job.nColorBit);
    return overlay;
}

// A job opened with its levels built, kept for the frames of one job at a time.
struct Opened {
    std::size_t nJob = SIZE_MAX;
    InspectedJob job;
    std::shared_ptr<const InkLevels> ink;
    std::shared_ptr<const LightLevels> light;
};

Opened* OpenWithLevels(benchmark::State& state, std::size_t nJob) {
    static Opened opened;
    if (opened.nJob == nJob) return &opened;
    opened = Opened{};
    std::string sWhy;
    const std::string sPath = JobPath(nJob, sWhy);
    if (sPath.empty()) {
        state.SkipWithError(sWhy.c_str());
        return nullptr;
    }
    const char* pszRefusal = nullptr;
    opened.job = InspectedJob::FromFile(StoredRaster::Open(CString(sPath.c_str()), pszRefusal));
    const PlateSet plates(opened.job.LayerCount());
    opened.ink = std::make_shared<InkLevels>(*InkLevels::Build(opened.job, {}));
    opened.light = std::make_shared<LightLevels>(
        *LightLevels::Build(opened.job, DotShader(plates, opened.job.nColorBit), {}));
    opened.nJob = nJob;
    return &opened;
}

void BM_StoredOpenToFirstPicture(benchmark::State& state) {
    std::string sWhy;
    const std::string sPath = JobPath(static_cast<std::size_t>(state.range(0)), sWhy);
    if (sPath.empty()) return state.SkipWithError(sWhy.c_str());
    std::vector<std::uint32_t> frame(std::size_t{kViewW} * kViewH);
    const RenderTarget target{reinterpret_cast<std::uint8_t*>(frame.data()), kViewW, kViewH,
                              kViewW * 4, PixelFormat::Rgb32};
    const auto open = [&] {
        const char* pszRefusal = nullptr;
        const InspectedJob job =
            InspectedJob::FromFile(StoredRaster::Open(CString(sPath.c_str()), pszRefusal));
        ViewRenderer renderer(job);
        renderer.SetQuick(true);
        renderer.Render(FitView(job), PlateSet(job.LayerCount()), OverlaySettings{}, target);
    };
    // The floor: the slots of the rows under the pixel rows, read once.
    const auto floor = [&] {
        const char* pszRefusal = nullptr;
        const auto raster = StoredRaster::Open(CString(sPath.c_str()), pszRefusal);
        const int fd = ::open(sPath.c_str(), O_RDONLY);
        const PrnHeader& h = raster->Header();
        std::vector<std::uint8_t> slot(raster->DataBytes());
        for (int p = 0; p < kViewH; ++p) {
            const std::uint64_t y = static_cast<std::uint64_t>(p) * h.nHeight / kViewH;
            for (std::uint32_t l = 0; l < h.nColor; ++l)
                benchmark::DoNotOptimize(::pread(
                    fd, slot.data(), slot.size(),
                    static_cast<off_t>(kPrnHeaderSize + (y * h.nColor + l) * h.nLineBytes)));
        }
        ::close(fd);
    };
    bench::RunBesideFloor(state, open, floor, {0, 1, 1000});
}
BENCHMARK(BM_StoredOpenToFirstPicture)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

void BM_StoredOverview(benchmark::State& state) {
    const std::size_t nJob = static_cast<std::size_t>(state.range(0));
    std::string sWhy;
    const std::string sPath = JobPath(nJob, sWhy);
    if (sPath.empty()) return state.SkipWithError(sWhy.c_str());
    const char* pszRefusal = nullptr;
    const InspectedJob job =
        InspectedJob::FromFile(StoredRaster::Open(CString(sPath.c_str()), pszRefusal));
    const DotShader shader(PlateSet(job.LayerCount()), job.nColorBit);
    double dRssMB = 0;
    const auto build = [&] {
        const OverviewLevels levels = BuildOverview(job, shader, {});
        dRssMB = std::max(dRssMB, RssAnonMB());
        if (!levels.ink || !levels.light) state.SkipWithError("the levels were not built");
    };
    bench::RunBesideFloor(state, build, [&] { ReadFileOnce(sPath, 2); },
                          {job.nColorBit == 1 ? 2.0 : 0.0, 2, 0});
    state.counters["rss_anon_MB"] = dRssMB;
    state.counters["levels_MB"] = static_cast<double>(OverviewPlan::Of(job).Bytes()) / (1 << 20);
}
BENCHMARK(BM_StoredOverview)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// Frames at fit (0), 1/4, 1:1 and 8x (pixels per dot x 1000), quick (range 2: 1) or full.
void BM_StoredFrame(benchmark::State& state) {
    Opened* pOpened = OpenWithLevels(state, static_cast<std::size_t>(state.range(0)));
    if (!pOpened) return;
    const bool bQuick = state.range(2) != 0;
    ViewRenderer renderer(pOpened->job);
    renderer.SetQuick(bQuick);
    renderer.SetInkLevels(pOpened->ink);
    renderer.SetLightLevels(pOpened->light);
    std::vector<std::uint32_t> frame(std::size_t{kViewW} * kViewH);
    const RenderTarget target{reinterpret_cast<std::uint8_t*>(frame.data()), kViewW, kViewH,
                              kViewW * 4, PixelFormat::Rgb32};
    const ViewGeometry view = ViewAt(pOpened->job, static_cast<double>(state.range(1)) / 1000);
    const PlateSet plates(pOpened->job.LayerCount());
    const OverlaySettings overlay = Overlay(pOpened->job);
    std::uint8_t nFill = 0;
    bench::RunBesideFloor(
        state, [&] { renderer.Render(view, plates, overlay, target); },
        [&] {
            bench::WriteEveryByte(reinterpret_cast<std::uint8_t*>(frame.data()), frame.size() * 4,
                                  bench::WorkerThreads(), ++nFill);
        },
        {0, bench::WorkerThreads(), bQuick ? 16.0 : 100.0});
    state.counters["approximate"] = renderer.LastWasApproximate() ? 1 : 0;
}
BENCHMARK(BM_StoredFrame)
    ->ArgsProduct({{0, 1, 2}, {0, 250, 1000, 8000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

// The same frames with the colour-managed proof on (range 3: 1) or off, on the 1-bit A3 job and
// the 8-bit job, each beside the same frame limits: the proof must not cost a frame its budget.
void BM_StoredProofFrame(benchmark::State& state) {
    Opened* pOpened = OpenWithLevels(state, static_cast<std::size_t>(state.range(0)));
    if (!pOpened) return;
    const bool bQuick = state.range(2) != 0;
    ViewRenderer renderer(pOpened->job);
    renderer.SetQuick(bQuick);
    renderer.SetInkLevels(pOpened->ink);
    renderer.SetLightLevels(pOpened->light);
    if (state.range(3) != 0) {
        std::string sError;
        std::shared_ptr<const ProofTransform> transform =
            ProofTransform::Make(ProofSettings{}, sError);
        if (!transform) return state.SkipWithError(sError.c_str());
        renderer.SetProof(std::move(transform));
    }
    std::vector<std::uint32_t> frame(std::size_t{kViewW} * kViewH);
    const RenderTarget target{reinterpret_cast<std::uint8_t*>(frame.data()), kViewW, kViewH,
                              kViewW * 4, PixelFormat::Rgb32};
    const ViewGeometry view = ViewAt(pOpened->job, static_cast<double>(state.range(1)) / 1000);
    const PlateSet plates(pOpened->job.LayerCount());
    const OverlaySettings overlay = Overlay(pOpened->job);
    std::uint8_t nFill = 0;
    bench::RunBesideFloor(
        state, [&] { renderer.Render(view, plates, overlay, target); },
        [&] {
            bench::WriteEveryByte(reinterpret_cast<std::uint8_t*>(frame.data()), frame.size() * 4,
                                  bench::WorkerThreads(), ++nFill);
        },
        {0, bench::WorkerThreads(), bQuick ? 16.0 : 100.0});
    state.counters["approximate"] = renderer.LastWasApproximate() ? 1 : 0;
}
BENCHMARK(BM_StoredProofFrame)
    ->ArgsProduct({{0, 2}, {0, 250, 1000, 8000}, {1, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

void BM_StoredReadout(benchmark::State& state) {
    Opened* pOpened = OpenWithLevels(state, static_cast<std::size_t>(state.range(0)));
    if (!pOpened) return;
    const InspectedJob& job = pOpened->job;
    int nStep = 0;
    bench::RunBesideFloor(
        state,
        [&] {
            // Dots spread over the job, each in a tile of its own.
            const double x = (nStep * 7919) % job.Width();
            const double y = (nStep++ * 104729) % job.Height();
            benchmark::DoNotOptimize(ReadAt(job, x, y, 11, {}));
        },
        [] {}, {0, 1, 1});
}
BENCHMARK(BM_StoredReadout)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(50);

} // namespace

namespace {

// The pass the overview rides on, with nothing done on its bands (packed as stored), beside
// reading the file once on one thread: what the band reader itself costs.
void BM_StoredBandPass(benchmark::State& state) {
    std::string sWhy;
    const std::string sPath = JobPath(static_cast<std::size_t>(state.range(0)), sWhy);
    if (sPath.empty()) return state.SkipWithError(sWhy.c_str());
    const auto pass = [&] {
        const char* pszRefusal = nullptr;
        const auto raster = StoredRaster::Open(CString(sPath.c_str()), pszRefusal);
        PrnBandReader reader;
        raster->OpenBandReader(reader);
        reader.KeepPacked();
        PrnBand band;
        while (reader.Next(band))
            benchmark::DoNotOptimize(band.rows[0]);
    };
    bench::RunBesideFloor(state, pass, [&] { ReadFileOnce(sPath, 1); }, {0, 1, 0});
}
BENCHMARK(BM_StoredBandPass)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

} // namespace

namespace {

// The figures of a 4000 x 4000 selection in the job's last quarter with an 11 x 11 window, from
// one pass over the file down to it, beside that pass with nothing done on its bands.
void BM_StoredSelection(benchmark::State& state) {
    Opened* pOpened = OpenWithLevels(state, static_cast<std::size_t>(state.range(0)));
    if (!pOpened) return;
    const InspectedJob& job = pOpened->job;
    const DotRect rect{job.Width() / 2, job.Height() * 3 / 4, std::min(4000, job.Width() / 4),
                       std::min(4000, job.Height() / 5)};
    const auto floor = [&] {
        PrnBandReader reader;
        job.stored->OpenBandReader(reader);
        PrnBand band;
        while (reader.Next(band) &&
               band.nFirstRow + band.nRows < std::uint64_t(rect.nY + rect.nHeight))
            benchmark::DoNotOptimize(band.rows[0]);
    };
    bench::RunBesideFloor(state,
                          [&] { benchmark::DoNotOptimize(MeasureSelection(job, rect, 11, 300)); },
                          floor, {0, bench::WorkerThreads(), 0});
}
BENCHMARK(BM_StoredSelection)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

} // namespace
