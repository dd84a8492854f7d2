// `render --composite` of 4 layers of 12000 x 9000 dots at 1 bit per dot, run in-process as the
// tool runs it, against the limit: reading the file into fresh memory, writing its layers and the
// composite into fresh memory once, and encoding a same-size composite to the same format.
#include "cli/Cli.h"
#include "cli/Dither.h"
#include "cli/ImageOutput.h"
#include "cli/TestChart.h"
#include "prn/CPrnFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <opencv2/core.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 12000;
constexpr int kHeight = 9000;
constexpr size_t kDots = size_t{kWidth} * kHeight;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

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

// Reads the whole file into memory allocated for it.
double ReadFileFresh(const std::string& sPath) {
    const Clock::time_point t0 = Clock::now();
    int fd = ::open(sPath.c_str(), O_RDONLY);
    struct stat st {};
    ::fstat(fd, &st);
    std::unique_ptr<char[]> buf(new char[static_cast<size_t>(st.st_size)]);
    size_t nDone = 0;
    while (nDone < static_cast<size_t>(st.st_size)) {
        ssize_t n = ::read(fd, buf.get() + nDone, static_cast<size_t>(st.st_size) - nDone);
        if (n <= 0) break;
        nDone += static_cast<size_t>(n);
    }
    ::close(fd);
    benchmark::DoNotOptimize(buf.get());
    return Seconds(t0);
}

// Writes nBytes into memory allocated for them (first-touch page faults included).
double WriteFresh(size_t nBytes) {
    const Clock::time_point t0 = Clock::now();
    std::unique_ptr<char[]> buf(new char[nBytes]);
    std::memset(buf.get(), 1, nBytes);
    benchmark::DoNotOptimize(buf.get());
    benchmark::ClobberMemory();
    return Seconds(t0);
}

void BM_RenderComposite(benchmark::State& state, const char* pExt) {
    Workload& job = Job();
    const std::string sOut = (job.dir / (std::string("composite") + pExt)).string();
    const std::string sLimitOut = (job.dir / (std::string("limit") + pExt)).string();
    double dLimit = 0, dRead = 0, dLayers = 0, dComposite = 0, dEncode = 0, dRun = 0;
    for (auto _ : state) {
        const double r = ReadFileFresh(job.sPrn);
        const double l = WriteFresh(4 * kDots);
        const double c = WriteFresh(3 * kDots);
        Clock::time_point t0 = Clock::now();
        if (!WriteImage(sLimitOut, job.composite)) state.SkipWithError("the codec failed");
        const double e = Seconds(t0);

        const std::string words[] = {"render", job.sPrn, "--composite", "-o", sOut};
        t0 = Clock::now();
        if (RunCli(words) != 0) state.SkipWithError("render failed");
        const double dThis = Seconds(t0);
        state.SetIterationTime(dThis);
        dRun += dThis;
        dRead += r;
        dLayers += l;
        dComposite += c;
        dEncode += e;
        dLimit += r + l + c + e;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["limit_ms"] = dLimit / n * 1e3;
    state.counters["ratio"] = dRun / dLimit; // goal: at most 2
    state.counters["read_ms"] = dRead / n * 1e3;
    state.counters["layers_ms"] = dLayers / n * 1e3;
    state.counters["composite_ms"] = dComposite / n * 1e3;
    state.counters["encode_ms"] = dEncode / n * 1e3;
    state.counters["out_MB"] = static_cast<double>(fs::file_size(sOut)) / 1e6;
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

} // namespace
