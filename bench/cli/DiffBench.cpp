// `tintarium-cli diff` on pairs of generated halftone jobs (4 x 12000 x 9000 at 1 bit, and the B1
// sheet, 4 x 66142 x 94488, where the disk has room), run in-process as the tool runs them, each
// beside its floor: both files read once as stored on their readers' threads and compared by
// exclusive-or and bit counts. Pairs: identical files (limit 1.3 x the floor); plate 1 of B
// moved by (3, 2) dots, so that the offset is found and the changed dots counted after it in a
// second pass (limit 2.5 x); `--window 11 --tone 2` beside twice `info --window 11` on one job
// (limit 1.2 x); and the worst case for the regions, a changed dot every 9 dots across and down
// plate 0, reported on its own. The memory the command takes is its peak resident size above the
// process's before it (limit 64 MB above `tintarium-cli --version`).
#include "bench/cli/QuietCli.h"
#include "bench/inspect/HalftoneJobFile.h"
#include "bench/support/BesideFloor.h"
#include "prn/PrnBandReader.h"
#include "prn/PrnHeader.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bench::RunQuietly;
using bench::ScratchFolder;

const fs::path& Scratch() {
    static ScratchFolder scratch{fs::temp_directory_path() /
                                 ("tintarium-diff-bench-" + std::to_string(::getpid()))};
    static const bool bMade = fs::create_directories(scratch.dir);
    (void)bMade;
    return scratch.dir;
}

// Copies a 1-bit job row by row, each slot's bytes handed to `change` (line, layer, bytes) first.
bool CopyChanged(const std::string& sFrom, const std::string& sTo,
                 const std::function<void(std::uint32_t, std::uint32_t, std::uint8_t*,
                                          const PrnHeader&, int)>& change) {
    const int fd = ::open(sFrom.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(sTo.c_str(), "wb"),
                                                        &std::fclose);
    PrnHeader h{};
    if (!out || ::pread(fd, &h, sizeof h, 0) != static_cast<ssize_t>(sizeof h)) {
        ::close(fd);
        return false;
    }
    std::fwrite(&h, sizeof h, 1, out.get());
    std::vector<std::uint8_t> row(std::size_t{h.nLineBytes} * h.nColor);
    for (std::uint32_t y = 0; y < h.nHeight; ++y) {
        if (::pread(fd, row.data(), row.size(),
                    static_cast<off_t>(sizeof h + std::uint64_t{y} * row.size())) !=
            static_cast<ssize_t>(row.size()))
            break;
        for (std::uint32_t l = 0; l < h.nColor; ++l)
            change(y, l, row.data() + std::size_t{l} * h.nLineBytes, h, fd);
        std::fwrite(row.data(), 1, row.size(), out.get());
    }
    ::close(fd);
    return std::fflush(out.get()) == 0;
}

// Layer 1 moved by (dx, dy): dot x, y of the copy is dot x - dx, y - dy of the job (dx >= 0).
bool WriteMovedCopy(const std::string& sFrom, const std::string& sTo, int dx, int dy) {
    std::vector<std::uint8_t> source;
    return CopyChanged(
        sFrom, sTo,
        [&](std::uint32_t y, std::uint32_t l, std::uint8_t* p, const PrnHeader& h, int fd) {
            if (l != 1) return;
            const std::int64_t nFrom = std::int64_t{y} - dy;
            const std::size_t nBytes = (h.nWidth + 7) / 8;
            source.assign(h.nLineBytes, 0);
            if (nFrom >= 0 && nFrom < h.nHeight)
                (void)::pread(fd, source.data(), h.nLineBytes,
                              static_cast<off_t>(
                                  sizeof h + (static_cast<std::uint64_t>(nFrom) * h.nColor + l) *
                                                 h.nLineBytes));
            const int q = dx / 8, r = dx % 8;
            for (std::size_t i = 0; i < nBytes; ++i) {
                const auto at = [&](std::int64_t k) -> unsigned {
                    return k >= 0 && k < static_cast<std::int64_t>(nBytes)
                               ? source[static_cast<std::size_t>(k)]
                               : 0u;
                };
                const std::int64_t k = static_cast<std::int64_t>(i) - q;
                p[i] = static_cast<std::uint8_t>(r == 0 ? at(k)
                                                        : (at(k) >> r) | (at(k - 1) << (8 - r)));
            }
            if (h.nWidth % 8) p[nBytes - 1] &= static_cast<std::uint8_t>(0xFF00u >> (h.nWidth % 8));
        });
}

// A dot flipped every 9 dots across and down plate 0: no two within reach of one region.
bool WriteSpeckledCopy(const std::string& sFrom, const std::string& sTo) {
    return CopyChanged(
        sFrom, sTo, [](std::uint32_t y, std::uint32_t l, std::uint8_t* p, const PrnHeader& h, int) {
            if (l != 0 || y % 9 != 0) return;
            for (std::uint32_t x = 0; x < h.nWidth; x += 9)
                p[x / 8] ^= static_cast<std::uint8_t>(0x80u >> (x % 8));
        });
}

struct Pair {
    std::string sA, sSame, sMoved, sSpeckled;
    bool bOk = false;
};

const Pair& PairOf(std::uint32_t nWidth, std::uint32_t nHeight) {
    static std::map<std::uint64_t, Pair> pairs;
    Pair& pair = pairs[std::uint64_t{nWidth} << 32 | nHeight];
    if (!pair.sA.empty()) return pair;
    bench::HalftoneJob job;
    job.nWidth = nWidth;
    job.nHeight = nHeight;
    const std::string sStem = (Scratch() / std::to_string(nWidth)).string();
    pair.sA = sStem + "-a.prn";
    pair.sSame = sStem + "-same.prn";
    pair.sMoved = sStem + "-moved.prn";
    pair.sSpeckled = sStem + "-speckled.prn";
    const std::uintmax_t nFree = fs::space(Scratch()).available;
    if (nFree < 4 * job.FileBytes() + (1u << 30)) return pair;
    pair.bOk = bench::WriteHalftoneJob(job, pair.sA) && bench::WriteHalftoneJob(job, pair.sSame) &&
               WriteMovedCopy(pair.sA, pair.sMoved, 3, 2);
    return pair;
}

// Both files read once as stored, in step, and compared by exclusive-or and bit counts: each
// reader reads on its own thread while this one compares.
void ReadAndCompare(const std::string& sA, const std::string& sB) {
    PrnBandReader a, b;
    if (!a.Open(CString(sA)) || !b.Open(CString(sB))) return;
    a.KeepPacked();
    b.KeepPacked();
    std::uint64_t nDifferent = 0;
    PrnBand bandA, bandB;
    bool bA = a.Next(bandA), bB = b.Next(bandB);
    std::uint64_t nRow = 0;
    while (bA && bB) {
        const std::size_t iA = nRow - bandA.nFirstRow, iB = nRow - bandB.nFirstRow;
        for (std::uint32_t l = 0; l < a.GetHeader().nColor; ++l) {
            const std::uint8_t* pA = bandA.Row(l, iA);
            const std::uint8_t* pB = bandB.Row(l, iB);
            std::size_t i = 0;
            for (; i + 8 <= bandA.nPackedBytes; i += 8) {
                std::uint64_t x, y;
                std::memcpy(&x, pA + i, 8);
                std::memcpy(&y, pB + i, 8);
                nDifferent += static_cast<std::uint64_t>(std::popcount(x ^ y));
            }
        }
        ++nRow;
        if (nRow == bandA.nFirstRow + bandA.nRows) bA = a.Next(bandA);
        if (nRow == bandB.nFirstRow + bandB.nRows) bB = b.Next(bandB);
    }
    benchmark::DoNotOptimize(nDifferent);
}

// A figure of this process's /proc status ("VmHWM:", "VmRSS:"), in MB.
double StatusMB(const char* pszField) {
    std::ifstream status("/proc/self/status");
    for (std::string sLine; std::getline(status, sLine);)
        if (sLine.rfind(pszField, 0) == 0) return std::stod(sLine.substr(6)) / 1024.0;
    return 0;
}

// The memory the command takes above what the process held before it: the peak resident size
// reset to the resident size first (as a process of its own would start from that of --version).
double PeakAboveStartMB(const std::vector<std::string>& words) {
    std::ofstream("/proc/self/clear_refs") << "5";
    const double dStart = StatusMB("VmRSS:");
    RunQuietly(words);
    return StatusMB("VmHWM:") - dStart;
}

enum class Kind { kSame, kMoved, kTone, kSpeckled };

void BM_Diff(benchmark::State& state, std::uint32_t nWidth, std::uint32_t nHeight, Kind kind) {
    const Pair& pair = PairOf(nWidth, nHeight);
    if (!pair.bOk) {
        state.SkipWithError("no room on the disk for the pair of jobs");
        return;
    }
    if (kind == Kind::kSpeckled && !fs::exists(pair.sSpeckled))
        WriteSpeckledCopy(pair.sA, pair.sSpeckled);
    const std::string& sB = kind == Kind::kMoved      ? pair.sMoved
                            : kind == Kind::kSpeckled ? pair.sSpeckled
                                                      : pair.sSame;
    std::vector<std::string> words{"diff", pair.sA, sB};
    if (kind == Kind::kTone) words.insert(words.end(), {"--window", "11", "--tone", "2"});
    const int nExpected = kind == Kind::kMoved || kind == Kind::kSpeckled ? 1 : 0;
    const auto job = [&] {
        if (RunQuietly(words) != nExpected) state.SkipWithError("the command failed");
    };
    if (kind == Kind::kTone) {
        // Twice the windowed figures of one job, as the floor of comparing two by their windows.
        bench::RunBesideFloor(
            state, job,
            [&] {
                RunQuietly({"info", pair.sA, "--window", "11"});
                RunQuietly({"info", pair.sA, "--window", "11"});
            },
            bench::FloorRule{1.2, 2});
    } else {
        bench::RunBesideFloor(
            state, job, [&] { ReadAndCompare(pair.sA, sB); },
            bench::FloorRule{kind == Kind::kSame    ? 1.3
                             : kind == Kind::kMoved ? 2.5
                                                    : 0,
                             2});
    }
    state.counters["peak_above_start_MB"] = PeakAboveStartMB(words);
}

constexpr std::uint32_t kA3Width = 12000, kA3Height = 9000;
constexpr std::uint32_t kB1Width = 66142, kB1Height = 94488;

#define DIFF_BENCH(name, w, h, kind, n)                                                            \
    BENCHMARK_CAPTURE(BM_Diff, name, w, h, kind)                                                   \
        ->UseManualTime()                                                                          \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Iterations(n)

DIFF_BENCH(a3_identical, kA3Width, kA3Height, Kind::kSame, 3);
DIFF_BENCH(a3_plate_moved, kA3Width, kA3Height, Kind::kMoved, 3);
DIFF_BENCH(a3_window_11_tone_2, kA3Width, kA3Height, Kind::kTone, 2);
DIFF_BENCH(a3_changes_every_9_dots, kA3Width, kA3Height, Kind::kSpeckled, 2);
DIFF_BENCH(b1_identical, kB1Width, kB1Height, Kind::kSame, 1);
DIFF_BENCH(b1_plate_moved, kB1Width, kB1Height, Kind::kMoved, 1);
DIFF_BENCH(b1_window_11_tone_2, kB1Width, kB1Height, Kind::kTone, 1);

} // namespace
