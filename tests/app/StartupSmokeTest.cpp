// The real viewer on a real X server: started in a folder holding "Quorvanta.prn" under Xvfb
// with Qt's xcb platform, its window is captured with xwd and must show the opened file.
// Skipped where Xvfb or xwd is not installed.
#include "app/tools/XwdImage.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// A program on PATH, or empty.
std::string FindProgram(const std::string& name) {
    const char* pszPath = std::getenv("PATH");
    std::string sPath = pszPath != nullptr ? pszPath : "/usr/bin:/bin";
    for (std::size_t nStart = 0; nStart <= sPath.size();) {
        const std::size_t nEnd = std::min(sPath.find(':', nStart), sPath.size());
        const std::string candidate = sPath.substr(nStart, nEnd - nStart) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        nStart = nEnd + 1;
    }
    return std::string();
}

// A child process, stopped (SIGTERM, then SIGKILL) and reaped when this object goes.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] with extra environment entries (NAME=value) in folder sCwd; nKeepFd, when
    // not -1, is handed to the child as descriptor 3.
    bool Start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
               const std::string& sCwd, int nKeepFd = -1) {
        std::vector<std::string> env;
        for (char** p = environ; *p != nullptr; ++p) {
            const std::string entry = *p;
            const std::string name = entry.substr(0, entry.find('='));
            bool bReplaced = false;
            for (const std::string& extra : extraEnv)
                bReplaced |= extra.substr(0, extra.find('=')) == name;
            if (!bReplaced) env.push_back(entry);
        }
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> argv, envp;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);

        m_pid = ::fork();
        if (m_pid < 0) return false;
        if (m_pid == 0) {
            if (nKeepFd >= 0 && ::dup2(nKeepFd, 3) < 0) ::_exit(127);
            if (!sCwd.empty() && ::chdir(sCwd.c_str()) != 0) ::_exit(127);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        return true;
    }

    // True while the process has not ended.
    bool IsRunning() {
        if (m_pid <= 0) return false;
        int nStatus = 0;
        if (::waitpid(m_pid, &nStatus, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        return true;
    }

    void Stop() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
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

private:
    pid_t m_pid = -1;
};

// Starts Xvfb on a free display; the display's number, or -1.
int StartXvfb(ChildProcess& xvfb, const std::string& sXvfb) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const bool bStarted = xvfb.Start(
        {sXvfb, "-displayfd", "3", "-screen", "0", "1600x1200x24", "-nolisten", "tcp", "-noreset"},
        {}, "", fds[1]);
    ::close(fds[1]);
    std::string sNumber;
    pollfd pfd{fds[0], POLLIN, 0};
    while (bStarted && ::poll(&pfd, 1, 10000) > 0) {
        char c = 0;
        if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
        sNumber += c;
    }
    ::close(fds[0]);
    return sNumber.empty() ? -1 : std::atoi(sNumber.c_str());
}

// The window named "Tintarium" on the display, decoded; empty when there is none yet.
cv::Mat CaptureWindow(const std::string& sXwd, int nDisplay, const std::string& sOut) {
    const std::string sCommand = sXwd + " -display :" + std::to_string(nDisplay) +
                                 " -name Tintarium -silent -out '" + sOut + "' 2>/dev/null";
    if (std::system(sCommand.c_str()) != 0) return cv::Mat();
    std::ifstream in(sOut, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    return DecodeXwd(bytes).image;
}

// Far fewer pixels than the fitted half layer and the background bands cover in the view.
constexpr int kMinPixels = 20000;

int CountPixels(const cv::Mat& image, cv::Vec3b bgr) {
    int n = 0;
    for (int y = 0; y < image.rows; ++y)
        for (int x = 0; x < image.cols; ++x)
            n += image.at<cv::Vec3b>(y, x) == bgr;
    return n;
}

TEST(StartupSmokeTest, TheViewerStartsUnderXvfbAndShowsTheDefaultFile) {
    const std::string sXvfb = FindProgram("Xvfb");
    const std::string sXwd = FindProgram("xwd");
    if (sXvfb.empty() || sXwd.empty()) GTEST_SKIP() << "Xvfb and xwd are needed";

    WorkingFolder folder;
    // Layer 0: a grey left half (a grey no control is drawn in) beside no ink; the view shows
    // it fitted, on its dark background.
    std::vector<cv::Mat> layers = UniformLayers(4, 1200, 600);
    layers[0].setTo(0);
    layers[0](cv::Rect(0, 0, 600, 600)).setTo(201);
    WritePrnFile("Quorvanta.prn", layers);

    ChildProcess xvfb;
    const int nDisplay = StartXvfb(xvfb, sXvfb);
    ASSERT_GE(nDisplay, 0) << "Xvfb did not report a display";

    ChildProcess viewer;
    ASSERT_TRUE(viewer.Start({TINTARIUM_VIEWER},
                             {"DISPLAY=:" + std::to_string(nDisplay), "QT_QPA_PLATFORM=xcb"},
                             folder.File("")));

    const std::string sShot = folder.File("shot.xwd");
    const cv::Vec3b grey(201, 201, 201);
    const cv::Vec3b background(38, 27, 19);
    cv::Mat shot;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline && viewer.IsRunning()) {
        shot = CaptureWindow(sXwd, nDisplay, sShot);
        if (!shot.empty() && CountPixels(shot, grey) > kMinPixels &&
            CountPixels(shot, background) > kMinPixels)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(viewer.IsRunning()) << "the viewer ended on its own";
    ASSERT_FALSE(shot.empty()) << "no window named Tintarium appeared";
    EXPECT_GE(shot.cols, 600);
    EXPECT_GE(shot.rows, 400);
    EXPECT_GT(CountPixels(shot, grey), kMinPixels) << "layer 0 is not on screen";
    EXPECT_GT(CountPixels(shot, background), kMinPixels)
        << "the view's background is not on screen";
}

} // namespace
