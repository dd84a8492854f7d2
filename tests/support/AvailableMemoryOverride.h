#pragma once
// Makes the readers believe that a given amount of memory is left, for tests of the refusals
// that follow, without a real limit.
#include "platform/MemoryBudget.h"

#include <cstdint>
#include <optional>
#include <utility>

// While alive, AvailableMemory() answers nBytes (nothing: unknown); then the previous source is
// back.
class AvailableMemoryOverride {
public:
    explicit AvailableMemoryOverride(std::optional<std::uint64_t> nBytes)
        : m_previous(SetAvailableMemorySource([nBytes] { return nBytes; })) {}
    ~AvailableMemoryOverride() { SetAvailableMemorySource(std::move(m_previous)); }
    AvailableMemoryOverride(const AvailableMemoryOverride&) = delete;
    AvailableMemoryOverride& operator=(const AvailableMemoryOverride&) = delete;

private:
    AvailableMemorySource m_previous;
};
