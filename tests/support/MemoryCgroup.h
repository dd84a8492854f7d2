#pragma once
// A child memory cgroup (v1) of the test process's own, with a limit, for tests that run code
// under less memory than the machine has; the test removes it when done.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class MemoryCgroup {
public:
    // The group's folder; nothing, with the reason in sWhyNot, where no group can be made here.
    static std::optional<std::filesystem::path> Make(std::uint64_t nLimit, std::string& sWhyNot);
    // Moves the calling process into the group.
    static bool Join(const std::filesystem::path& group);
    // Removes the group once its last process has been reaped (the kernel may take a moment).
    static void Remove(const std::filesystem::path& group);
};
