#pragma once
// Registers a benchmark once per vector level the processor offers, named "name/avx2" and so on,
// each run with its level in force, so that the gain of each level is measured in one run.
#include "platform/base/VectorLevel.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace bench {

// Registers run as sName + "/" + the level for each level the processor offers up to top (the
// highest level the kernels measured have a variant of); configure sets each registration up
// (time, unit, iterations).
void RegisterAtEachLevel(const std::string& sName, std::function<void(benchmark::State&)> run,
                         VectorLevel top,
                         const std::function<void(benchmark::internal::Benchmark*)>& configure);

} // namespace bench
