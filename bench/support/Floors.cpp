/*
 * Builds the floor passes from a byte sum that reads 16 bytes at a time when compiled for SSE2,
 * and from InShares, which runs all but the last equal share of a range on new threads and the
 * last on the caller's thread before joining. Results go to benchmark barriers so no pass is
 * optimised away.
 */
#include "bench/support/Floors.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bench {
namespace {

// The sum of n bytes, 16 at a time where the processor can: a read at the speed memory gives.
std::uint64_t SumOfBytes(const std::uint8_t* p, std::size_t n) {
    std::uint64_t nTotal = 0;
    std::size_t k = 0;
#if defined(__SSE2__)
    __m128i acc = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    // _mm_sad_epu8 against zero adds each group of 8 bytes into a 64-bit lane, so acc holds two
    // running sums; the tail loop then takes the last bytes short of 16.
    for (; k + 16 <= n; k += 16)
        acc = _mm_add_epi64(
            acc, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)), zero));
    std::uint64_t lanes[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), acc);
    nTotal = lanes[0] + lanes[1];
#endif
    for (; k < n; ++k)
        nTotal += p[k];
    return nTotal;
}

// Calls fn(begin, end) on nThreads equal shares of [0, nBytes), this thread taking the last.
template <typename Fn> void InShares(std::size_t nBytes, unsigned nThreads, Fn&& fn) {
    nThreads = std::max(1u, nThreads);
    // Example: 10 bytes on 4 threads gives shares of 3, namely [0,3), [3,6) and [6,9) on helpers
    // and [9,10) here; with 2 bytes the later shares clamp to empty ranges.
    const std::size_t nShare = (nBytes + nThreads - 1) / nThreads;
    std::vector<std::thread> helpers;
    for (unsigned t = 0; t + 1 < nThreads; ++t) {
        const std::size_t nBegin = std::min(nBytes, t * nShare);
        helpers.emplace_back([&, nBegin] { fn(nBegin, std::min(nBytes, nBegin + nShare)); });
    }
    // The helpers capture fn by reference, which holds because they are joined before returning.
    fn(std::min(nBytes, (nThreads - 1) * nShare), nBytes);
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace

unsigned WorkerThreads() {
    // hardware_concurrency may return 0, which the clamp turns into 1.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

unsigned BoxFilterThreads() {
    return std::thread::hardware_concurrency() >= 2 ? 2 : 1;
}

std::uint64_t ReadEveryByte(const std::uint8_t* p, std::size_t nBytes, unsigned nThreads) {
    std::atomic<std::uint64_t> total{0};
    InShares(nBytes, nThreads, [&](std::size_t nBegin, std::size_t nEnd) {
        // The atomic total lets every share add into one sum.
        total += SumOfBytes(p + nBegin, nEnd - nBegin);
    });
    return total;
}

void WriteEveryByte(std::uint8_t* p, std::size_t nBytes, unsigned nThreads, std::uint8_t value) {
    InShares(nBytes, nThreads, [&](std::size_t nBegin, std::size_t nEnd) {
        std::memset(p + nBegin, value, nEnd - nBegin);
        // ClobberMemory makes the stores count as observed.
        benchmark::ClobberMemory();
    });
}

std::uint64_t ReadFileOnce(const std::string& path, std::size_t nPieceBytes) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    // A file that fails to open reports 0 bytes, the same as an empty one; with nPieceBytes 0,
    // fread reads nothing and the result is also 0.
    if (!file) return 0;
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    std::unique_ptr<std::uint8_t[]> piece(new std::uint8_t[std::max<std::size_t>(1, nPieceBytes)]);
    std::uint64_t nTotal = 0;
    for (std::size_t n; (n = std::fread(piece.get(), 1, nPieceBytes, file.get())) > 0;) {
        benchmark::DoNotOptimize(piece.get());
        nTotal += n;
    }
    return nTotal;
}

} // namespace bench
