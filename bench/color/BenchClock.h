#pragma once
// Times a job and its limit in the same iterations and reports both side by side.
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench_clock {

// Runs fn and returns how long it took; what fn returns is kept in `kept` so that freeing it is
// left outside the timing.
template <typename Fn> double Seconds(Fn&& fn, std::vector<cv::Mat>& kept) {
    const auto start = std::chrono::steady_clock::now();
    kept = fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration times the job and the limit once, alternating which goes first; the iteration's
// time is the job's. A pass of each before the first iteration lets the machine settle on its
// memory. Counters: job and limit in milliseconds per pass, their ratio, the ratio of the fastest
// passes of each (the least disturbed on a shared machine) and the ratio allowed.
template <typename Job, typename Limit>
void RunBesideLimit(benchmark::State& state, Job&& job, Limit&& limit, double dAllowed) {
    {
        std::vector<cv::Mat> kept;
        Seconds(job, kept);
        Seconds(limit, kept);
    }
    double dJob = 0;
    double dLimit = 0;
    double dBestJob = 1e300;
    double dBestLimit = 1e300;
    int nRuns = 0;
    for (auto _ : state) {
        std::vector<cv::Mat> keptJob;
        std::vector<cv::Mat> keptLimit;
        double dThisJob = 0;
        double dThisLimit = 0;
        if (nRuns % 2 == 0) {
            dThisJob = Seconds(job, keptJob);
            dThisLimit = Seconds(limit, keptLimit);
        } else {
            dThisLimit = Seconds(limit, keptLimit);
            dThisJob = Seconds(job, keptJob);
        }
        state.SetIterationTime(dThisJob);
        dJob += dThisJob;
        dLimit += dThisLimit;
        dBestJob = std::min(dBestJob, dThisJob);
        dBestLimit = std::min(dBestLimit, dThisLimit);
        ++nRuns;
    }
    if (nRuns == 0) return;
    state.counters["job_ms"] = 1000.0 * dJob / nRuns;
    state.counters["limit_ms"] = 1000.0 * dLimit / nRuns;
    state.counters["ratio"] = dJob / dLimit;
    state.counters["best_ratio"] = dBestJob / dBestLimit;
    state.counters["allowed"] = dAllowed;
}

} // namespace bench_clock
