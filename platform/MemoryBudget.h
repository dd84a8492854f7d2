#pragma once
// How much more memory this process can have before the kernel refuses or kills it: the least of
// what its memory cgroup (and every limiting ancestor) still allows, the machine's available
// memory, and its address-space and data-segment limits. Read from the files under a root
// folder (normally "/") so that the parsing can be checked against prepared files.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

class MemoryBudget {
public:
    // A process resource limit and, where it has one, how much of it is in use.
    struct ResourceLimits {
        std::optional<std::uint64_t> nAddressSpace; // RLIMIT_AS; nothing when unlimited
        std::optional<std::uint64_t> nData;         // RLIMIT_DATA; nothing when unlimited
    };

    // Reads under `root` (proc/self/cgroup, proc/self/mountinfo, proc/meminfo, proc/self/status
    // and the cgroup folders those name) with the given resource limits.
    MemoryBudget(std::filesystem::path root, ResourceLimits limits);

    // This process's own view: "/" and its getrlimit values.
    static MemoryBudget ForThisProcess();

    // The least of the figures below that apply; nothing when none does.
    std::optional<std::uint64_t> Available() const;

    // Limit minus usage (less the reclaimable page cache) of the memory cgroup and each of its
    // ancestors with a limit, the least of them; nothing when no group limits memory.
    std::optional<std::uint64_t> CgroupAvailable() const;
    // MemAvailable from /proc/meminfo.
    std::optional<std::uint64_t> MachineAvailable() const;
    // RLIMIT_AS minus VmSize, and RLIMIT_DATA minus VmData, the lesser; nothing when unlimited.
    std::optional<std::uint64_t> ResourceLimitAvailable() const;

private:
    std::filesystem::path m_root;
    ResourceLimits m_limits;
};

// Where the readers ask how much memory they can still have. Normally the process's own
// MemoryBudget; a test replaces it to open files as though memory were short. Returns the
// source it replaced; an empty source restores the process's own.
using AvailableMemorySource = std::function<std::optional<std::uint64_t>()>;
AvailableMemorySource SetAvailableMemorySource(AvailableMemorySource source);
// Asks the current source.
std::optional<std::uint64_t> AvailableMemory();
