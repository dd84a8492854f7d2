#pragma once
// Splits a loop over rows across the processor's cores and returns only when every row is done.
#include <cstddef>
#include <functional>
#include <vector>

// How many workers ForRowsInParallel uses for nRows rows of nBytesPerRow bytes of work each:
// 1 (this thread alone) when the work is too small to pay for a thread, else up to the cores.
std::size_t RowWorkerCount(std::size_t nRows, std::size_t nBytesPerRow);

// Calls fnRows(nBegin, nEnd) on disjoint blocks covering [0, nRows), spread over
// RowWorkerCount(nRows, nBytesPerRow) workers. fnRows must not throw.
void ForRowsInParallel(std::size_t nRows, std::size_t nBytesPerRow,
                       const std::function<void(std::size_t, std::size_t)>& fnRows);

// The same, telling each call which worker makes it: nWorker < RowWorkerCount(...), and one
// worker's calls follow one another, so that state indexed by the worker needs no lock.
void ForRowsInParallelByWorker(
    std::size_t nRows, std::size_t nBytesPerRow,
    const std::function<void(std::size_t nWorker, std::size_t nBegin, std::size_t nEnd)>& fnRows);

// The same with a scratch object per worker, made by makeScratch() on this thread before any row
// is done (so that an allocation failure throws here, with no row done), and handed to every
// call that worker makes: fnRows(scratch, nBegin, nEnd).
template <class MakeScratch, class FnRows>
void ForRowsWithScratch(std::size_t nRows, std::size_t nBytesPerRow, MakeScratch makeScratch,
                        FnRows fnRows) {
    using Scratch = decltype(makeScratch());
    if (nRows == 0) return;
    std::vector<Scratch> scratch;
    const std::size_t nWorkers = RowWorkerCount(nRows, nBytesPerRow);
    scratch.reserve(nWorkers);
    for (std::size_t i = 0; i < nWorkers; ++i)
        scratch.push_back(makeScratch());
    ForRowsInParallelByWorker(nRows, nBytesPerRow,
                              [&](std::size_t nWorker, std::size_t nBegin, std::size_t nEnd) {
                                  fnRows(scratch[nWorker], nBegin, nEnd);
                              });
}
