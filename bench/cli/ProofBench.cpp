// `render --composite --profile default` beside the same render unproofed, on generated
// photo-like halftones of 4 x 12000 x 9000 dots at 1 bit (limits: the full composite within
// 1.3 x, the --fit 1024x1024 preview within 2 x) and at 8 bits (reported). Both write .ppm, so
// that the figures are the proof's and not an encoder's.
#include "bench/cli/QuietCli.h"
#include "bench/inspect/HalftoneJobFile.h"
#include "bench/support/BesideFloor.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bench::RunQuietly;
using bench::ScratchFolder;

const fs::path& Scratch() {
    static ScratchFolder scratch{fs::temp_directory_path() /
                                 ("tintarium-proof-bench-" + std::to_string(::getpid()))};
    static const bool bMade = fs::create_directories(scratch.dir);
    (void)bMade;
    return scratch.dir;
}

const std::string& JobOf(std::uint32_t nBits) {
    static std::string jobs[9];
    std::string& sPath = jobs[nBits];
    if (sPath.empty()) {
        bench::HalftoneJob job;
        job.nWidth = 12000;
        job.nHeight = 9000;
        job.nBits = nBits;
        sPath = (Scratch() / ("job" + std::to_string(nBits) + ".prn")).string();
        if (!bench::WriteHalftoneJob(job, sPath)) sPath = "unwritable";
    }
    return sPath;
}

void BM_Proof(benchmark::State& state, std::uint32_t nBits, bool bFit, double dLimit) {
    const std::string& sJob = JobOf(nBits);
    std::vector<std::string> words{"render", sJob, "--composite", "-o",
                                   (Scratch() / "out.ppm").string()};
    if (bFit) words.insert(words.end(), {"--fit", "1024x1024"});
    std::vector<std::string> proofed = words;
    proofed.insert(proofed.end(), {"--profile", "default"});
    bench::RunBesideFloor(
        state,
        [&] {
            if (RunQuietly(proofed) != 0) state.SkipWithError("the proof failed");
        },
        [&] { RunQuietly(words); }, bench::FloorRule{dLimit, 2});
}

BENCHMARK_CAPTURE(BM_Proof, one_bit_full, 1, false, 1.3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_Proof, one_bit_fit_1024, 1, true, 2.0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_Proof, eight_bits_full, 8, false, 0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_Proof, eight_bits_fit_1024, 8, true, 0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
