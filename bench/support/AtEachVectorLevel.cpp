/*
 * Registers one benchmark per vector level, from baseline up to the lower of top and the
 * processor's level, with each wrapper holding its level in force while run executes.
 */
#include "bench/support/AtEachVectorLevel.h"

#include "platform/base/ScopedVectorLevel.h"

#include <algorithm>

namespace bench {

void RegisterAtEachLevel(const std::string& sName, std::function<void(benchmark::State&)> run,
                         VectorLevel top,
                         const std::function<void(benchmark::internal::Benchmark*)>& configure) {
    const VectorLevel highest = std::min(top, ProcessorVectorLevel());
    for (const VectorLevel level :
         {VectorLevel::kBaseline, VectorLevel::kAvx2, VectorLevel::kAvx512}) {
        // The levels are tried in ascending order, so the first one above highest ends the loop.
        if (level > highest) break;
        const std::string sFullName = sName + "/" + VectorLevelName(level);
        configure(
            benchmark::RegisterBenchmark(sFullName.c_str(), [run, level](benchmark::State& state) {
                const ScopedVectorLevel scoped(level);
                run(state);
            }));
    }
}

} // namespace bench
