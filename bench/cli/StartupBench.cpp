// The start of `tintarium-cli --version`, the cost every command pays before its work, beside
// the floor: starting /bin/true, a program that loads only the C library and does nothing. The
// image codecs are loaded only by the commands that need them; linked in, their libraries would
// put this start about ninety times above the floor (0.10 s).
#include "bench/support/BesideFloor.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts the program with its output sent nowhere and waits for it; false when it could not be
// started or did not succeed.
bool RunQuietly(const char* pszProgram, const char* pszArgument) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(pszProgram), const_cast<char*>(pszArgument), nullptr};
    pid_t pid = 0;
    const int nError = posix_spawn(&pid, pszProgram, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (nError != 0) return false;
    int nStatus = 0;
    while (::waitpid(pid, &nStatus, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
}

// The thirty-odd libraries the tool links (C++ runtime, OpenCV's core and image processing and
// theirs, PNG, TIFF) make its start about seven times the floor's.
constexpr double kAllowedRatio = 12.0;

void BM_VersionStart(benchmark::State& state) {
    bool bOk = true;
    auto job = [&] { bOk = RunQuietly(TINTARIUM_CLI_PATH, "--version") && bOk; };
    auto floor = [&] { bOk = RunQuietly("/bin/true", "--version") && bOk; };
    bench::RunBesideFloor(state, job, floor, {kAllowedRatio, 1});
    if (!bOk) state.SkipWithError("a program did not start or failed");
}

BENCHMARK(BM_VersionStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
