#pragma once
// Programs a test starts on its own (an X server, a window manager, the viewer), each stopped
// and reaped when its object goes, whether the test passed or failed.
#include <string>
#include <sys/types.h>
#include <vector>

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts args[0] with extra environment entries (NAME=value, replacing inherited ones) in
    // folder sCwd (the test's own when empty); nKeepFd, when not -1, is handed to the child as
    // descriptor 3. Its output goes to /dev/null when bQuiet is set.
    bool Start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
               const std::string& sCwd, int nKeepFd = -1, bool bQuiet = false);
    // True while the process has not ended.
    bool IsRunning();
    // Ends the process (SIGTERM, then SIGKILL after two seconds) and reaps it.
    void Stop();

private:
    pid_t m_pid = -1;
};

// The full path of a program on PATH; empty when there is none.
std::string FindProgram(const std::string& name);
// Starts Xvfb (the program at sXvfb) with one 24-bit screen of the size ("1600x1200") on a free
// display; the display's number, or -1 when it did not come up.
int StartXvfb(ChildProcess& xvfb, const std::string& sXvfb, const std::string& sScreenSize);
// Runs a shell command and returns what it printed on standard output.
std::string CommandOutput(const std::string& sCommand);
