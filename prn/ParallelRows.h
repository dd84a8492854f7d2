#pragma once
// Splits a loop over rows across the processor's cores and returns only when every row is done.
#include <cstddef>
#include <functional>

// Calls fnRows(nBegin, nEnd) on disjoint blocks covering [0, nRows), spread over the cores when the
// work (nRows * nBytesPerRow) is large enough to pay for a thread, else once on this thread.
// fnRows must not throw.
void ForRowsInParallel(std::size_t nRows, std::size_t nBytesPerRow,
                       const std::function<void(std::size_t, std::size_t)>& fnRows);
