#pragma once
// Times a job and its limit in the same iterations and reports both side by side.
#include <benchmark/benchmark.h>

#include <chrono>

namespace limit_clock {

template <typename Fn> double Seconds(Fn&& fn) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration times the job and the limit once, alternating which goes first; the iteration's
// time is the job's. One untimed pass of each lets caches and page tables settle. Counters: job
// and limit in milliseconds per pass, their ratio and the ratio allowed.
template <typename Job, typename Limit>
void RunBesideLimit(benchmark::State& state, Job&& job, Limit&& limit, double dAllowed) {
    job();
    limit();
    double dJob = 0;
    double dLimit = 0;
    int nRuns = 0;
    for (auto _ : state) {
        double dThisJob = 0;
        if (nRuns % 2 == 0) {
            dThisJob = Seconds(job);
            dLimit += Seconds(limit);
        } else {
            dLimit += Seconds(limit);
            dThisJob = Seconds(job);
        }
        state.SetIterationTime(dThisJob);
        dJob += dThisJob;
        ++nRuns;
    }
    if (nRuns == 0) return;
    state.counters["job_ms"] = 1000.0 * dJob / nRuns;
    state.counters["limit_ms"] = 1000.0 * dLimit / nRuns;
    state.counters["ratio"] = dJob / dLimit;
    state.counters["allowed"] = dAllowed;
}

} // namespace limit_clock
