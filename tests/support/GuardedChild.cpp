/*
 * Forks and polls the child with a non-blocking waitpid every 10 ms until it ends, the wait fails,
 * or it outlives the deadline, when it is killed and reaped.
 */
#include "tests/support/GuardedChild.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

std::optional<int> RunInGuardedChild(const std::function<int()>& body,
                                     std::chrono::seconds patience) {
    const pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    // _exit leaves without running the parent's exit handlers or flushing its copied stdio buffers
    // a second time.
    if (pid == 0) ::_exit(body());
    const auto deadline = std::chrono::steady_clock::now() + patience;
    int nStatus = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &nStatus, WNOHANG);
        if (done == pid) break;
        // An interrupted wait only repeats the poll.
        if (done < 0 && errno != EINTR) return std::nullopt;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &nStatus, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child ended by a signal gives nothing.
    return WIFEXITED(nStatus) ? std::optional<int>(WEXITSTATUS(nStatus)) : std::nullopt;
}
