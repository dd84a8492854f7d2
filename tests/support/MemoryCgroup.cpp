/*
 * Works through the cgroup v1 memory controller's files: Make finds the process's own memory group
 * in /proc/self/cgroup, creates a child under it named from the process id and a counter, and
 * writes the limit; Join writes the process id to cgroup.procs; Remove retries rmdir while the
 * kernel reports the group busy.
 */
#include "tests/support/MemoryCgroup.h"

#include "tests/support/FileBytes.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

std::optional<fs::path> MemoryCgroup::Make(std::uint64_t nLimit, std::string& sWhyNot) {
    std::ifstream in("/proc/self/cgroup");
    std::string sLine, sOwn;
    while (std::getline(in, sLine))
        if (const auto n = sLine.find(":memory:"); n != std::string::npos)
            sOwn = sLine.substr(n + 8);
    const fs::path mount = "/sys/fs/cgroup/memory";
    if (sOwn.empty() || !fs::exists(mount / "memory.limit_in_bytes")) {
        sWhyNot = "no cgroup v1 memory controller is mounted at " + mount.string();
        return std::nullopt;
    }
    static int nSerial = 0;
    const fs::path group =
        mount / fs::path(sOwn).relative_path() /
        ("tintarium-test-" + std::to_string(::getpid()) + "-" + std::to_string(++nSerial));
    if (::mkdir(group.c_str(), 0755) != 0) {
        sWhyNot = "cannot make a memory cgroup at " + group.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::ofstream(group / "memory.limit_in_bytes") << nLimit;
    // The limit counts only if reading it back gives exactly the number and its newline; otherwise
    // the new group is removed again.
    if (FileBytes(group / "memory.limit_in_bytes") != std::to_string(nLimit) + "\n") {
        Remove(group);
        sWhyNot = "the memory cgroup's limit cannot be set";
        return std::nullopt;
    }
    return group;
}

bool MemoryCgroup::Join(const fs::path& group) {
    const std::string sPid = std::to_string(::getpid());
    const int fd = ::open((group / "cgroup.procs").c_str(), O_WRONLY);
    const bool bOk =
        fd >= 0 && ::write(fd, sPid.data(), sPid.size()) == static_cast<ssize_t>(sPid.size());
    if (fd >= 0) ::close(fd);
    return bOk;
}

void MemoryCgroup::Remove(const fs::path& group) {
    // At most 100 tries 10 ms apart, about a second; success or any error other than EBUSY ends
    // the loop.
    for (int i = 0; i < 100 && ::rmdir(group.c_str()) != 0 && errno == EBUSY; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
