#include "platform/base/ScopedVectorLevel.h"

#include <algorithm>
#include <atomic>

namespace {

// The level of the innermost scope, -1 when there is none; read by every kernel's choice, from any
// thread.
std::atomic<int> g_nScopedLevel{-1};

int Encoded(const std::optional<VectorLevel>& level) {
    return level ? static_cast<int>(*level) : -1;
}

} // namespace

ScopedVectorLevel::ScopedVectorLevel(VectorLevel level) : m_previous(Current()) {
    g_nScopedLevel.store(Encoded(std::min(level, ProcessorVectorLevel())));
}

ScopedVectorLevel::~ScopedVectorLevel() {
    g_nScopedLevel.store(Encoded(m_previous));
}

std::optional<VectorLevel> ScopedVectorLevel::Current() {
    const int nLevel = g_nScopedLevel.load(std::memory_order_relaxed);
    if (nLevel < 0) return std::nullopt;
    return static_cast<VectorLevel>(nLevel);
}
