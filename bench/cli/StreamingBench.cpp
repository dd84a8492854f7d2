// `info`, `render --composite --fit 1024x1024` and `render --layer 0 -o x.pgm` on a 1-bit job of
// 4 x 12000 x 9000 dots, run in-process as the tool runs them, each beside the floor for the same
// work: reading the file once and decoding every layer into a reused band on the same threads
// (the band reader with nothing done on its bands). The layer written whole has a floor of its
// own: the same reader taking layer 0's slots alone, each band's bytes written once as it comes
// into a new file beside the job, flushed to disk before it takes its name, as the command must
// replace its output. The peak resident memory of the process is reported beside them.
// `info` on a sparse 4 GiB job of 8 x 65536 x 65535 dots is timed alone, with its own peak memory.
#include "bench/cli/QuietCli.h"
#include "bench/support/BesideFloor.h"
#include "prn/PrnBandReader.h"
#include "prn/PrnHeader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using bench::RunQuietly;
using bench::ScratchFolder;

constexpr std::uint32_t kWidth = 12000;
constexpr std::uint32_t kHeight = 9000;
constexpr std::uint32_t kLayers = 4;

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

// The file read once, every layer decoded into the reader's reused band (the floor), or, where
// not bDecode, the bands handed out as stored: the least any command can do.
void ReadJob(bool bDecode) {
    PrnBandReader reader;
    if (!reader.Open(CString(JobPath()))) return;
    if (!bDecode) reader.KeepPacked();
    for (PrnBand band; reader.Next(band);)
        benchmark::DoNotOptimize(band.rows[0][0]);
}

double PeakResidentMB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// How long the last ReadAndWriteLayer waited for its bytes to reach the disk, in seconds.
double g_dLastFlush = 0;

// Layer 0 read, decoded and written once, as the command's output is written: the reader takes
// layer 0's slots alone, and each band's rows go in one write, as they come, into a new file beside
// the job, sent on to the disk at once; the file is flushed to disk and then moved over the
// previous one. What writing a layer's image costs at the least, the writing done while the next
// band is read, as the command may; the flush alone is kept apart, as it varies with what else the
// disk is writing.
void ReadAndWriteLayer() {
    const fs::path dir = fs::path(JobPath()).parent_path();
    const fs::path path = dir / "floor-layer.bin";
    const fs::path fresh = dir / "floor-layer.new";
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    PrnBandReader reader;
    if (reader.Open(CString(JobPath()))) {
        reader.SelectLayers(1u);
        for (PrnBand band; reader.Next(band);) {
            // The band's rows lie one after another: a row's stride is its width.
            const std::size_t nBytes = band.nRows * band.strides[0];
            for (std::size_t nDone = 0; nDone < nBytes;) {
                const ssize_t nWritten = ::write(fd, band.rows[0] + nDone, nBytes - nDone);
                if (nWritten <= 0) break;
                nDone += static_cast<std::size_t>(nWritten);
            }
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); // on its way to the disk already
        }
    }
    g_dLastFlush = bench::SecondsOf([fd] { ::fsync(fd); });
    ::close(fd);
    std::error_code ec;
    fs::rename(fresh, path, ec);
}

// What a command's floor holds besides the read and decode of the job.
enum class Extra { kNothing, kWritingALayer };

void BM_Streaming(benchmark::State& state, std::vector<std::string> words, double dLimit,
                  Extra extra, const char* pszOut) {
    words.insert(words.begin() + 1, JobPath());
    for (std::string& sWord : words)
        if (sWord == "OUT") sWord = (fs::path(JobPath()).parent_path() / pszOut).string();
    double dFlushTotal = 0;
    int nFlushes = 0;
    double dReadOnce = std::numeric_limits<double>::max();
    bench::RunBesideFloor(
        state,
        [&] {
            if (RunQuietly(words) != 0) state.SkipWithError("the command failed");
        },
        [&] {
            if (extra == Extra::kNothing) {
                ReadJob(true);
                return;
            }
            ReadAndWriteLayer();
            dFlushTotal += g_dLastFlush;
            ++nFlushes;
        },
        bench::FloorRule{dLimit, 2},
        // Untimed in the job's time: the file read once and nothing done, the floor of a command
        // that needs no dot decoded, reported beside the other.
        [&] { dReadOnce = std::min(dReadOnce, bench::SecondsOf([] { ReadJob(false); })); });
    state.counters["read_once_ms"] = 1e3 * dReadOnce;
    state.counters["peak_rss_MB"] = PeakResidentMB();
    if (nFlushes > 0) state.counters["floor_flush_ms"] = 1e3 * dFlushTotal / nFlushes;
}

BENCHMARK_CAPTURE(BM_Streaming, info, std::vector<std::string>{"info"}, 1.3, Extra::kNothing, "")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// The region figures at an 11-dot window over the whole job: the dots decoded and every window's
// total counted, reported beside the same floor (no limit is set for them).
BENCHMARK_CAPTURE(BM_Streaming, info_window_11, std::vector<std::string>{"info", "--window", "11"},
                  0, Extra::kNothing, "")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// The fitted preview as a binary PPM: the image's bytes written as they are, so the command does
// the floor's work (the read) and the reduction, and no encoding the floor leaves out.
BENCHMARK_CAPTURE(BM_Streaming, composite_fit_1024_ppm,
                  std::vector<std::string>{"render", "--composite", "--fit", "1024x1024", "-o",
                                           "OUT"},
                  1.5, Extra::kNothing, "preview.ppm")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// The same preview as PNG, reported beside the same floor: deflating its 2.4 MB of rows on the
// writer thread is work of the format that the floor does not do (a random job's preview is
// noise, the dearest case), so no limit is set on it.
BENCHMARK_CAPTURE(BM_Streaming, composite_fit_1024_png,
                  std::vector<std::string>{"render", "--composite", "--fit", "1024x1024", "-o",
                                           "OUT"},
                  0, Extra::kNothing, "preview.png")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// One layer written whole as .pgm: its floor is the read and decode of that layer with its bytes
// written once, band by band, to a new file, flushed to disk.
BENCHMARK_CAPTURE(BM_Streaming, layer_0_pgm,
                  std::vector<std::string>{"render", "--layer", "0", "-o", "OUT"}, 1.5,
                  Extra::kWritingALayer, "layer.pgm")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The peak resident memory (VmHWM) of the process after it was reset, in MB: the memory one
// command took, whatever the benchmarks before it took.
void ResetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
double PeakResidentSinceResetMB() {
    std::ifstream status("/proc/self/status");
    for (std::string sLine; std::getline(status, sLine);)
        if (sLine.rfind("VmHWM:", 0) == 0) return std::stod(sLine.substr(6)) / 1024.0;
    return 0;
}

// `info` on 8 layers of 65536 x 65535 1-bit dots: a 4 GiB file, made sparse in /tmp (a few rows
// inked in every layer, the rest holes) and deleted afterwards. It must complete in a bounded
// memory; its time and peak memory are reported, with no floor (decoding 34 G dots is not one).
void BM_InfoOnFourGiB(benchmark::State& state) {
    constexpr std::uint32_t kBigWidth = 65536, kBigHeight = 65535, kBigLayers = 8;
    ScratchFolder scratch{fs::temp_directory_path() /
                          ("tintarium-big-bench-" + std::to_string(::getpid()))};
    fs::create_directories(scratch.dir);
    const fs::path path = scratch.dir / "big.prn";
    PrnHeader h{};
    h.nMagic = 0x5555;
    h.nDpiX = h.nDpiY = 720;
    h.nLineBytes = kBigWidth / 8;
    h.nHeight = kBigHeight;
    h.nWidth = kBigWidth;
    h.nColor = kBigLayers;
    h.nColorBit = 1;
    {
        std::fstream out(path, std::ios::binary | std::ios::out | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        const std::string sFull(h.nLineBytes, '\xff');
        for (std::uint64_t y = 0; y < kBigHeight; y += 4099)
            for (std::uint64_t k = 0; k < kBigLayers; ++k) {
                out.seekp(
                    static_cast<std::streamoff>(sizeof h + (y * kBigLayers + k) * h.nLineBytes));
                out.write(sFull.data(), static_cast<std::streamsize>(sFull.size()));
            }
    }
    fs::resize_file(path, sizeof h + std::uint64_t{h.nLineBytes} * kBigLayers * kBigHeight);
    double dPeak = 0;
    for (auto _ : state) {
        ResetPeakResident();
        state.SetIterationTime(bench::SecondsOf([&] {
            if (RunQuietly({"info", path.string()}) != 0) state.SkipWithError("the command failed");
        }));
        dPeak = std::max(dPeak, PeakResidentSinceResetMB());
    }
    state.counters["file_GiB"] = static_cast<double>(fs::file_size(path)) / (1u << 30);
    state.counters["peak_rss_MB"] = dPeak;
}
BENCHMARK(BM_InfoOnFourGiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
