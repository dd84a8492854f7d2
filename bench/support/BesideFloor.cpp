/*
 * Accumulates per-pass job and floor times and turns them into benchmark counters once a run ends.
 */
#include "bench/support/BesideFloor.h"

namespace bench {

void FloorTimes::Add(double dJob, double dFloor) {
    dJobTotal += dJob;
    dFloorTotal += dFloor;
    dBestJob = std::min(dBestJob, dJob);
    dBestFloor = std::min(dBestFloor, dFloor);
    ++nRuns;
}

void ReportBesideFloor(benchmark::State& state, const FloorTimes& times, const FloorRule& rule) {
    // With no passes, or a best floor of zero or less, no counters are set, which also keeps the
    // ratio from dividing by zero.
    if (times.nRuns == 0 || times.dBestFloor <= 0) return;
    state.counters["job_ms"] = 1e3 * times.dJobTotal / times.nRuns;
    state.counters["floor_ms"] = 1e3 * times.dFloorTotal / times.nRuns;
    state.counters["ratio"] = times.dBestJob / times.dBestFloor;
    state.counters["threads"] = rule.nThreads;
    if (rule.dAllowedRatio > 0) state.counters["allowed"] = rule.dAllowedRatio;
    if (rule.dLimitMs > 0) state.counters["limit_ms"] = rule.dLimitMs;
}

} // namespace bench
