#pragma once
// The one way every benchmark here reports a figure: the job and its floor (the least the same
// work can cost: every byte read or written once, on as many threads as the job uses) are timed
// in the same run, and the ratio is printed beside the ratio allowed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <type_traits>

namespace bench {

// Seconds taken by fn(). What fn returns is freed after the clock stops, so that a job returning
// its images is not charged for giving their memory back.
template <typename Fn> double SecondsOf(Fn&& fn) {
    const auto start = std::chrono::steady_clock::now();
    if constexpr (std::is_void_v<std::invoke_result_t<Fn&>>) {
        fn();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } else {
        [[maybe_unused]] auto kept = fn();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
}

// What a figure is held to: the ratio job / floor allowed (none when 0), and the threads the job
// and its floor both run on; a job held to a time of its own (a frame's time) gives it in ms.
struct FloorRule {
    double dAllowedRatio = 0;
    unsigned nThreads = 1;
    double dLimitMs = 0;
};

// The times one run gathered.
struct FloorTimes {
    double dJobTotal = 0;
    double dFloorTotal = 0;
    double dBestJob = std::numeric_limits<double>::max();
    double dBestFloor = std::numeric_limits<double>::max();
    int nRuns = 0;

    void Add(double dJob, double dFloor);
};

// Sets the counters: job_ms and floor_ms (means per pass), ratio (fastest job over fastest floor:
// the passes least disturbed on a shared machine), threads, and allowed and limit_ms where set.
void ReportBesideFloor(benchmark::State& state, const FloorTimes& times, const FloorRule& rule);

// Nothing to do before a job.
struct NoPreparation {
    void operator()() const {}
};

// Each iteration times the job and its floor once, alternating which goes first; the iteration's
// time is the job's (register the benchmark with UseManualTime). One untimed pass of each first
// lets caches and page tables settle. prepare() runs untimed before every job, for inputs the job
// changes. A job that calls state.SkipWithError ends the run.
template <typename Job, typename Floor, typename Prepare = NoPreparation>
void RunBesideFloor(benchmark::State& state, Job&& job, Floor&& floor, const FloorRule& rule,
                    Prepare prepare = {}) {
    prepare();
    SecondsOf(job);
    SecondsOf(floor);
    FloorTimes times;
    for (auto _ : state) {
        if (state.error_occurred()) break;
        double dJob = 0;
        double dFloor = 0;
        prepare();
        if (times.nRuns % 2 == 0) {
            dJob = SecondsOf(job);
            dFloor = SecondsOf(floor);
        } else {
            dFloor = SecondsOf(floor);
            dJob = SecondsOf(job);
        }
        state.SetIterationTime(dJob);
        times.Add(dJob, dFloor);
    }
    if (!state.error_occurred()) ReportBesideFloor(state, times, rule);
}

} // namespace bench
