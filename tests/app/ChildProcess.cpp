/*
 * Starts, polls and ends child programs for tests with fork and execve, and finds and runs helpers
 * around them. Start builds the child's argument and environment arrays before forking, so the
 * child only rearranges descriptors, changes folder and execs; any failure there ends it with
 * status 127. IsRunning and Stop share the stored pid and set it back to -1 once they reap the
 * child, which lets the same object start again. StartXvfb builds on Start and reads the display
 * number the server writes back through a pipe.
 */
#include "tests/app/ChildProcess.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

bool ChildProcess::Start(const std::vector<std::string>& args,
                         const std::vector<std::string>& extraEnv, const std::string& sCwd,
                         int nKeepFd, bool bQuiet) {
    // One child per object: Start is refused while a pid is still held.
    if (args.empty() || m_pid > 0) return false;
    std::vector<std::string> env;
    for (char** p = environ; *p != nullptr; ++p) {
        const std::string entry = *p;
        const std::string name = entry.substr(0, entry.find('='));
        // An inherited entry is dropped when any extra entry has the same name, so
        // {"QT_QPA_PLATFORM=offscreen"} replaces an inherited QT_QPA_PLATFORM instead of adding a
        // second one.
        bool bReplaced = false;
        for (const std::string& extra : extraEnv)
            bReplaced |= extra.substr(0, extra.find('=')) == name;
        if (!bReplaced) env.push_back(entry);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    // The arrays point into args and env; they stay valid in the child, whose memory is a copy of
    // the parent's taken at fork.
    std::vector<char*> argv, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    // True is returned once fork succeeds. A failed exec shows up later as the child ending with
    // status 127, and execve takes argv[0] as a path without searching PATH.
    m_pid = ::fork();
    if (m_pid < 0) return false;
    if (m_pid == 0) {
        if (nKeepFd >= 0 && ::dup2(nKeepFd, 3) < 0) ::_exit(127);
        if (bQuiet) {
            const int nNull = ::open("/dev/null", O_WRONLY);
            if (nNull < 0 || ::dup2(nNull, 1) < 0 || ::dup2(nNull, 2) < 0) ::_exit(127);
        }
        if (!sCwd.empty() && ::chdir(sCwd.c_str()) != 0) ::_exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    return true;
}

bool ChildProcess::IsRunning() {
    if (m_pid <= 0) return false;
    int nStatus = 0;
    if (::waitpid(m_pid, &nStatus, WNOHANG) == m_pid) {
        m_pid = -1;
        return false;
    }
    return true;
}

void ChildProcess::Stop() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    // 100 checks 20 ms apart give the child about two seconds to end on SIGTERM before SIGKILL and
    // a blocking wait.
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

std::string FindProgram(const std::string& name) {
    const char* pszPath = std::getenv("PATH");
    const std::string sPath = pszPath != nullptr ? pszPath : "/usr/bin:/bin";
    // Each colon-separated entry is tried in order. With the fallback "/usr/bin:/bin" the
    // candidates are /usr/bin/name, then /bin/name, and then nStart passes the end and the loop
    // stops.
    for (std::size_t nStart = 0; nStart <= sPath.size();) {
        const std::size_t nEnd = std::min(sPath.find(':', nStart), sPath.size());
        const std::string candidate = sPath.substr(nStart, nEnd - nStart) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        nStart = nEnd + 1;
    }
    return std::string();
}

int StartXvfb(ChildProcess& xvfb, const std::string& sXvfb, const std::string& sScreenSize) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const bool bStarted = xvfb.Start({sXvfb, "-displayfd", "3", "-screen", "0", sScreenSize + "x24",
                                      "-nolisten", "tcp", "-noreset"},
                                     {}, "", fds[1]);
    ::close(fds[1]);
    // The parent closes its copy of the write end first, so a read sees end of file if Xvfb exits
    // instead of waiting out the poll.
    std::string sNumber;
    pollfd pfd{fds[0], POLLIN, 0};
    while (bStarted && ::poll(&pfd, 1, 10000) > 0) {
        char c = 0;
        // Characters are read one at a time up to the newline, so "99\n" gives display 99. A
        // 10-second silence or an early end keeps only what was read so far.
        if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
        sNumber += c;
    }
    ::close(fds[0]);
    return sNumber.empty() ? -1 : std::atoi(sNumber.c_str());
}

std::string CommandOutput(const std::string& sCommand) {
    std::string output;
    // Only standard output is captured, and the exit status is discarded; callers that need either
    // fold them into the command, as with 2>&1 and echo $?.
    FILE* pPipe = ::popen(sCommand.c_str(), "r");
    if (pPipe == nullptr) return output;
    char buffer[4096];
    std::size_t nRead = 0;
    while ((nRead = std::fread(buffer, 1, sizeof(buffer), pPipe)) > 0)
        output.append(buffer, nRead);
    ::pclose(pPipe);
    return output;
}
