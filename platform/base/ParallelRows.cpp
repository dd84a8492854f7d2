#include "platform/base/ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace {

// Below this much work per thread a thread costs more than it saves.
constexpr std::size_t kMinBytesPerThread = 512u << 10;
constexpr std::size_t kMaxThreads = 8;
// Rows are handed out in this many chunks per thread, so that a thread the system delays
// holds up little: whoever is free takes the next chunk.
constexpr std::size_t kChunksPerThread = 16;

std::size_t CoreCount() {
    static const std::size_t nCores = std::max(1u, std::thread::hardware_concurrency());
    return nCores;
}

} // namespace

std::size_t RowWorkerCount(std::size_t nRows, std::size_t nBytesPerRow) {
    if (nRows == 0) return 1;
    // Saturating: a product beyond the size range is work enough for every core.
    std::size_t nWork = 0;
    if (__builtin_mul_overflow(nRows, std::max<std::size_t>(nBytesPerRow, 1), &nWork))
        nWork = static_cast<std::size_t>(-1);
    return std::min(
        {CoreCount(), kMaxThreads, nRows, std::max<std::size_t>(nWork / kMinBytesPerThread, 1)});
}

void ForRowsInParallel(std::size_t nRows, std::size_t nBytesPerRow,
                       const std::function<void(std::size_t, std::size_t)>& fnRows) {
    ForRowsInParallelByWorker(
        nRows, nBytesPerRow,
        [&](std::size_t, std::size_t nBegin, std::size_t nEnd) { fnRows(nBegin, nEnd); });
}

void ForRowsInParallelByWorker(
    std::size_t nRows, std::size_t nBytesPerRow,
    const std::function<void(std::size_t, std::size_t, std::size_t)>& fnRows) {
    if (nRows == 0) return;
    const std::size_t nThreads = RowWorkerCount(nRows, nBytesPerRow);
    if (nThreads <= 1) {
        fnRows(0, 0, nRows);
        return;
    }
    const std::size_t nChunkRows = std::max<std::size_t>(1, nRows / (nThreads * kChunksPerThread));
    std::atomic<std::size_t> nNext{0};
    const auto work = [&](std::size_t nWorker) {
        for (std::size_t nBegin; (nBegin = nNext.fetch_add(nChunkRows)) < nRows;)
            fnRows(nWorker, nBegin, std::min(nRows, nBegin + nChunkRows));
    };

    std::vector<std::thread> helpers;
    try {
        helpers.reserve(nThreads - 1);
        while (helpers.size() < nThreads - 1)
            helpers.emplace_back(work, helpers.size() + 1);
    } catch (const std::exception&) {
        // Fewer threads than hoped: those there are (this one at least) share all the rows.
    }
    work(0);
    for (std::thread& helper : helpers)
        helper.join();
}
