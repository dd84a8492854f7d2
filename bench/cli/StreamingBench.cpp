// `info`, `render --composite --fit 1024x1024` and `render --layer 0 -o x.pgm` on a 1-bit job of
// 4 x 12000 x 9000 dots, run in-process as the tool runs them, each beside the floor for the same
// work: reading the file once and decoding every layer into a reused band on the same threads
// (the band reader with nothing done on its bands), plus writing a layer's bytes once for the
// layer written whole. The peak resident memory of the process is reported beside them.
#include "cli/Cli.h"
#include "prn/PrnBandReader.h"
#include "prn/PrnHeader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kWidth = 12000;
constexpr std::uint32_t kHeight = 9000;
constexpr std::uint32_t kLayers = 4;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// A scratch folder removed when the benchmark ends.
struct ScratchFolder {
    fs::path dir;
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// The job, random dots with about half inked, written once into a scratch folder.
const std::string& JobPath() {
    static ScratchFolder scratch;
    static const std::string sPath = [] {
        const fs::path dir =
            fs::temp_directory_path() / ("tintarium-stream-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        scratch.dir = dir;
        PrnHeader h{};
        h.nMagic = 0x5555;
        h.nDpiX = h.nDpiY = 720;
        h.nLineBytes = (kWidth + 31) / 32 * 4;
        h.nHeight = kHeight;
        h.nWidth = kWidth;
        h.nColor = kLayers;
        h.nColorBit = 1;
        const fs::path path = dir / "job.prn";
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        std::mt19937_64 random(1);
        std::vector<std::uint64_t> row(std::uint64_t{h.nLineBytes} * kLayers / 8);
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            for (std::uint64_t& n : row)
                n = random();
            out.write(reinterpret_cast<const char*>(row.data()),
                      static_cast<std::streamsize>(row.size() * 8));
        }
        return path.string();
    }();
    return sPath;
}

// The floor: the file read once and every layer decoded into the reader's reused band.
double Floor() {
    const Clock::time_point t0 = Clock::now();
    PrnBandReader reader;
    if (!reader.Open(CString(JobPath()))) return 0;
    for (PrnBand band; reader.Next(band);)
        benchmark::DoNotOptimize(band.rows[0][0]);
    return Seconds(t0);
}

// Runs the tool with its standard output thrown away.
int RunQuietly(const std::vector<std::string>& words) {
    std::fflush(stdout);
    const int fdSaved = ::dup(STDOUT_FILENO);
    std::FILE* pNull = std::fopen("/dev/null", "w");
    ::dup2(::fileno(pNull), STDOUT_FILENO);
    const int nStatus = RunCli(words);
    std::fflush(stdout);
    ::dup2(fdSaved, STDOUT_FILENO);
    ::close(fdSaved);
    std::fclose(pNull);
    return nStatus;
}

double PeakResidentMB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Writes one layer's bytes to a file once, through a reused buffer: what writing a layer's image
// costs at the least.
double WriteLayerOnce() {
    const Clock::time_point t0 = Clock::now();
    const fs::path path = fs::path(JobPath()).parent_path() / "floor-layer.bin";
    std::FILE* pFile = std::fopen(path.c_str(), "wb");
    if (!pFile) return 0;
    std::vector<std::uint8_t> buffer(4u << 20, 1);
    for (std::uint64_t nLeft = std::uint64_t{kWidth} * kHeight; nLeft > 0;) {
        const std::size_t nNow =
            static_cast<std::size_t>(std::min<std::uint64_t>(nLeft, buffer.size()));
        std::fwrite(buffer.data(), 1, nNow, pFile);
        nLeft -= nNow;
    }
    std::fclose(pFile);
    const double dSeconds = Seconds(t0);
    std::error_code ec;
    fs::remove(path, ec);
    return dSeconds;
}

// What a command's floor holds besides the read and decode of the job.
enum class Extra { kNothing, kWritingALayer };

void BM_Streaming(benchmark::State& state, std::vector<std::string> words, double dLimit,
                  Extra extra, const char* pszOut) {
    words.insert(words.begin() + 1, JobPath());
    for (std::string& sWord : words)
        if (sWord == "OUT") sWord = (fs::path(JobPath()).parent_path() / pszOut).string();
    double dFloor = 0, dRun = 0;
    for (auto _ : state) {
        dFloor += Floor();
        if (extra == Extra::kWritingALayer) dFloor += WriteLayerOnce();
        const Clock::time_point t0 = Clock::now();
        if (RunQuietly(words) != 0) state.SkipWithError("the command failed");
        const double dThis = Seconds(t0);
        state.SetIterationTime(dThis);
        dRun += dThis;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = dFloor / n * 1e3;
    state.counters["ratio"] = dRun / dFloor;
    state.counters["limit_ratio"] = dLimit;
    state.counters["peak_rss_MB"] = PeakResidentMB();
}

BENCHMARK_CAPTURE(BM_Streaming, info, std::vector<std::string>{"info"}, 1.3, Extra::kNothing, "")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_Streaming, composite_fit_1024,
                  std::vector<std::string>{"render", "--composite", "--fit", "1024x1024", "-o",
                                           "OUT"},
                  1.5, Extra::kNothing, "preview.png")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// One layer written whole as .pgm: its floor is the read and decode plus writing the bytes once.
BENCHMARK_CAPTURE(BM_Streaming, layer_0_pgm,
                  std::vector<std::string>{"render", "--layer", "0", "-o", "OUT"}, 1.5,
                  Extra::kWritingALayer, "layer.pgm")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
