#pragma once
// Runs the kernels at a chosen vector level while it lives, so that tests and benchmarks can run
// every level the processor offers in one process. Never above the processor's level: a higher
// one asked for runs the processor's. Scopes nest; each puts back the level it found.
#include "platform/base/VectorLevel.h"

#include <optional>

class ScopedVectorLevel {
public:
    explicit ScopedVectorLevel(VectorLevel level);
    ~ScopedVectorLevel();
    ScopedVectorLevel(const ScopedVectorLevel&) = delete;
    ScopedVectorLevel& operator=(const ScopedVectorLevel&) = delete;

    // The level in force from a scope, if any.
    static std::optional<VectorLevel> Current();

private:
    std::optional<VectorLevel> m_previous;
};
