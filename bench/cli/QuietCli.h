#pragma once
// What the command benchmarks share: the tool run in-process with its standard output thrown
// away, and a scratch folder for the jobs they write, removed when the benchmark ends.
#include "cli/Cli.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace bench {

// Runs the tool with its standard output thrown away; its exit status.
inline int RunQuietly(const std::vector<std::string>& words) {
    std::fflush(stdout);
    const int fdSaved = ::dup(STDOUT_FILENO);
    std::FILE* pNull = std::fopen("/dev/null", "w");
    ::dup2(::fileno(pNull), STDOUT_FILENO);
    const int nStatus = RunCli(words);
    std::fflush(stdout);
    ::dup2(fdSaved, STDOUT_FILENO);
    ::close(fdSaved);
    std::fclose(pNull);
    return nStatus;
}

// A folder removed, with what it holds, when it goes.
struct ScratchFolder {
    std::filesystem::path dir;
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

} // namespace bench
