// `render --composite` of 4 layers of 12000 x 9000 dots at 1 bit per dot, run in-process as the
// tool runs it, beside the floor: the file read once on a thread of its own while a same-size
// composite is encoded to the same format. Beside them, `separate --dither` against the same
// separation undithered.
#include "bench/support/BesideFloor.h"
#include "bench/support/Floors.h"
#include "cli/Cli.h"
#include "cli/TestChartDrawing.h"
#include "imageio/ImageOutput.h"
#include "platform/CFile.h"
#include "prn/CPrnFile.h"
#include "prn/PrnBandReader.h"
#include "reduce/Dither.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <opencv2/core.hpp>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 12000;
constexpr int kHeight = 9000;
constexpr double kAllowedRatio = 2.0;

// The job: the test form at this size, dithered to 1 bit, written once per process.
struct Workload {
    fs::path dir;
    std::string sPrn;
    cv::Mat composite; // what the job's composite is, for the encoding part of the limit

    Workload() {
        dir = fs::temp_directory_path() / ("tintarium_cli_bench_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        sPrn = (dir / "job.prn").string();
        TestChartLayout layout;
        layout.nWidth = kWidth;
        layout.nHeight = kHeight;
        layout.sCaption = "Tintarium benchmark job";
        std::vector<cv::Mat> layers = DrawTestChart(layout);
        for (cv::Mat& layer : layers)
            DitherLayer(layer, 1);
        CPrnFile prnFile;
        if (!prnFile.Write(CString(sPrn), kWidth, kHeight, 4, 1, 720, 720, layers, false))
            std::abort();
        int nColor = 0, nBits = 0, nDpiX = 0, nDpiY = 0;
        if (!prnFile.Read(CString(sPrn), nColor, nBits, nDpiX, nDpiY, layers)) std::abort();
        std::vector<cv::Mat> planes;
        prnFile.CmykToRgb(layers, planes);
        cv::merge(planes, composite);
    }
    ~Workload() { fs::remove_all(dir); }
};

Workload& Job() {
    static Workload job;
    return job;
}

// The floor: the file read once on a thread of its own while the same composite is encoded to
// the same format and written, as the job's writer thread encodes while the bands are decoded.
void RenderFloor(benchmark::State& state, const Workload& job, const std::string& sOut) {
    std::thread reading([&] {
        benchmark::DoNotOptimize(
            bench::ReadFileOnce(job.sPrn, PrnBandReader::Budget{}.nPieceBytes));
    });
    if (fs::path(sOut).extension() == ".ppm") {
        // A PPM is its header and the pixels' bytes: written once, with no encoding pass, and,
        // as every file the tool writes, synced to disk before it takes its name.
        try {
            CFile out;
            if (!out.Open(CString(sOut), CFile::modeCreate | CFile::modeWrite))
                throw CFileException(EIO, CString(sOut));
            const std::string sHeader =
                "P6\n" + std::to_string(kWidth) + ' ' + std::to_string(kHeight) + "\n255\n";
            out.Write(sHeader.data(), static_cast<UINT>(sHeader.size()));
            const std::size_t nBytes = job.composite.total() * job.composite.elemSize();
            constexpr std::size_t kPiece = 8u << 20;
            for (std::size_t nDone = 0; nDone < nBytes; nDone += kPiece)
                out.Write(job.composite.data + nDone,
                          static_cast<UINT>(std::min(kPiece, nBytes - nDone)));
            out.Close();
        } catch (const CFileException&) {
            state.SkipWithError("the floor's PPM could not be written");
        }
    } else if (!WriteImage(sOut, job.composite)) {
        state.SkipWithError("the codec failed");
    }
    reading.join();
}

void BM_RenderComposite(benchmark::State& state, const char* pExt) {
    Workload& job = Job();
    const std::string sOut = (job.dir / (std::string("composite") + pExt)).string();
    const std::string sFloorOut = (job.dir / (std::string("floor") + pExt)).string();
    auto render = [&] {
        const std::string words[] = {"render", job.sPrn, "--composite", "-o", sOut};
        if (RunCli(words) != 0) state.SkipWithError("render failed");
    };
    bench::RunBesideFloor(state, render, [&] { return RenderFloor(state, job, sFloorOut); },
                          {kAllowedRatio, 1 + bench::WorkerThreads()});
    if (fs::exists(sOut)) state.counters["out_MB"] = static_cast<double>(fs::file_size(sOut)) / 1e6;
}

BENCHMARK_CAPTURE(BM_RenderComposite, png, ".png")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_RenderComposite, tif, ".tif")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_RenderComposite, ppm, ".ppm")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// `separate --bits 1 --dither` of the job's composite as a 12000 x 9000 RGB PPM beside the same
// command without --dither, which stands as the floor: dithering the four layers may at most
// double the time (the goal is 1.5 x). The runs alternate which goes first, and the ratio is that
// of the fastest of each, the runs least disturbed on a shared machine.
void BM_SeparateDither(benchmark::State& state) {
    Workload& job = Job();
    const std::string sImage = (job.dir / "colour.ppm").string();
    if (!fs::exists(sImage) && !WriteImage(sImage, job.composite)) {
        state.SkipWithError("the image could not be written");
        return;
    }
    const std::string sOut = (job.dir / "separated.prn").string();
    const auto run = [&](std::vector<std::string> words) {
        return [&state, words] {
            if (RunCli(words) != 0) state.SkipWithError("separate failed");
        };
    };
    bench::RunBesideFloor(state, run({"separate", sImage, "-o", sOut, "--bits", "1", "--dither"}),
                          run({"separate", sImage, "-o", sOut, "--bits", "1"}),
                          {2.0, bench::WorkerThreads()});
    state.counters["goal_ratio"] = 1.5;
}

BENCHMARK(BM_SeparateDither)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
