/*
 * Precomputes, for one axis of a stretch, the target pixels that are drawn and the clipped source
 * span of each, so that drawing loops only index arrays. Build must run before any accessor;
 * ShiftSource rebases spans built earlier.
 */
#include "platform/gdi/AxisSpans.h"

#include <algorithm>

bool AxisSpans::Build(std::int64_t destPos, std::int64_t destLen, std::int64_t targetLen,
                      std::int64_t srcPos, std::int64_t srcLen, std::int64_t sourceLen,
                      bool boxSpans) {
    m_start.clear();
    m_end.clear();
    m_longest = 0;
    if (destLen <= 0 || srcLen <= 0 || targetLen <= 0 || sourceLen <= 0) return false;
    const std::int64_t lo = std::max<std::int64_t>(destPos, 0);
    const std::int64_t hi = std::min<std::int64_t>(destPos + destLen, targetLen);
    if (lo >= hi) return false;
    m_start.reserve(static_cast<std::size_t>(hi - lo));
    m_end.reserve(static_cast<std::size_t>(hi - lo));
    for (std::int64_t t = lo; t < hi; ++t) {
        const std::int64_t i = t - destPos;
        // Worked example: destLen 3, srcLen 8, i = 1 gives first 8/3 = 2 and box next 16/3 = 5,
        // span [2, 5); the nearest-pixel span is [2, 3). The arithmetic is 64-bit so i * srcLen
        // cannot overflow.
        const std::int64_t first = i * srcLen / destLen;
        const std::int64_t next =
            boxSpans ? std::max((i + 1) * srcLen / destLen, first + 1) : first + 1;
        const std::int64_t s = std::max<std::int64_t>(srcPos + first, 0);
        const std::int64_t e = std::min<std::int64_t>(srcPos + next, sourceLen);
        // Target pixels whose span falls before the source are skipped until the first non-empty
        // span.
        if (s >= e) {
            if (!m_start.empty())
                break; // spans only move forward: no later pixel reaches the source again
            continue;
        }
        // Set only once, at the first pixel kept.
        if (m_start.empty()) m_firstTarget = static_cast<int>(t);
        m_start.push_back(static_cast<int>(s));
        m_end.push_back(static_cast<int>(e));
        m_longest = std::max(m_longest, static_cast<int>(e - s));
    }
    return !m_start.empty();
}

void AxisSpans::ShiftSource(int offset) {
    for (int& s : m_start)
        s -= offset;
    for (int& e : m_end)
        e -= offset;
}
