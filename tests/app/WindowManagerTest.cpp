// The real viewer on a real X server with a window manager (openbox) and Qt's xcb platform.
// Started in an empty folder, the viewer cannot open its default file and says so in a message
// box before its main window appears. Both windows must sit with their whole frame, title bar
// included, on the screen; the box must carry the program's name and sit at the centre of the
// place where its owner appears. Skipped where Xvfb, openbox or the X tools are not installed.
#include "tests/app/ChildProcess.h"
#include "tests/support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <thread>

namespace {

constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1200;

// One top-level client window of the viewer, as the X server and the window manager see it.
struct FramedWindow {
    std::string sId;
    int x = 0, y = 0, width = 0, height = 0;      // the client area, screen coordinates
    int left = 0, right = 0, top = 0, bottom = 0; // the frame around it (_NET_FRAME_EXTENTS)

    int FrameLeft() const { return x - left; }
    int FrameTop() const { return y - top; }
    int FrameRight() const { return x + width + right; }
    int FrameBottom() const { return y + height + bottom; }
    double CentreX() const { return (FrameLeft() + FrameRight()) / 2.0; }
    double CentreY() const { return (FrameTop() + FrameBottom()) / 2.0; }
};

class XTools {
public:
    explicit XTools(int nDisplay) : m_sPrefix("DISPLAY=:" + std::to_string(nDisplay) + " ") {}

    // The first line of what the command printed.
    std::string Line(const std::string& sCommand) const {
        const std::string output = CommandOutput(m_sPrefix + sCommand + " 2>/dev/null");
        return output.substr(0, output.find('\n'));
    }

    // A property of the window as xprop prints it after "NAME(TYPE) = "; empty when unset.
    std::string Property(const std::string& sId, const std::string& sName) const {
        const std::string line = Line("xprop -id " + sId + " " + sName);
        const std::size_t nEquals = line.find(" = ");
        return nEquals == std::string::npos ? std::string() : line.substr(nEquals + 3);
    }

    bool WindowManagerRunning() const {
        return Line("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
    }

    // The viewer's visible window titled "Tintarium" of the type (_NET_WM_WINDOW_TYPE_DIALOG
    // for the message box, _NET_WM_WINDOW_TYPE_NORMAL for the main window), once the window
    // manager has framed it.
    std::optional<FramedWindow> Find(const std::string& sType) const {
        std::istringstream ids(CommandOutput(
            m_sPrefix + "xdotool search --onlyvisible --name '^Tintarium$' 2>/dev/null"));
        for (std::string sId; ids >> sId;) {
            if (Property(sId, "_NET_WM_WINDOW_TYPE").find(sType) == std::string::npos) continue;
            FramedWindow window;
            window.sId = sId;
            const std::string extents = Property(sId, "_NET_FRAME_EXTENTS");
            if (std::sscanf(extents.c_str(), "%d, %d, %d, %d", &window.left, &window.right,
                            &window.top, &window.bottom) != 4)
                continue;
            std::istringstream info(CommandOutput(m_sPrefix + "xwininfo -id " + sId));
            for (std::string line; std::getline(info, line);) {
                std::sscanf(line.c_str(), " Absolute upper-left X: %d", &window.x);
                std::sscanf(line.c_str(), " Absolute upper-left Y: %d", &window.y);
                std::sscanf(line.c_str(), " Width: %d", &window.width);
                std::sscanf(line.c_str(), " Height: %d", &window.height);
            }
            if (window.width > 0 && window.height > 0) return window;
        }
        return std::nullopt;
    }

    // Presses Return in the window, as a user answering it would.
    void PressReturn(const std::string& sId) const {
        Line("xdotool windowactivate --sync " + sId + " key --clearmodifiers Return");
    }

private:
    std::string m_sPrefix;
};

// Waits up to 30 seconds, while the viewer runs, for the window of the type.
std::optional<FramedWindow> WaitForWindow(const XTools& x, ChildProcess& viewer,
                                          const std::string& sType) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline && viewer.IsRunning()) {
        if (std::optional<FramedWindow> window = x.Find(sType)) {
            // The window manager may still be settling it: read it again once it is still.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return x.Find(sType);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return std::nullopt;
}

void ExpectWholeFrameOnScreen(const FramedWindow& window) {
    EXPECT_GT(window.top, 0) << "the window manager gave the window no title bar";
    EXPECT_GE(window.FrameLeft(), 0);
    EXPECT_GE(window.FrameTop(), 0) << "the title bar lies above the screen";
    EXPECT_LE(window.FrameRight(), kScreenWidth);
    EXPECT_LE(window.FrameBottom(), kScreenHeight);
}

TEST(WindowManagerTest, FramesStayOnTheScreenAndTheMessageBoxIsCentredOnItsOwner) {
    std::vector<std::string> missing;
    for (const char* pszTool : {"Xvfb", "openbox", "xprop", "xwininfo", "xdotool"})
        if (FindProgram(pszTool).empty()) missing.push_back(pszTool);
    if (!missing.empty()) {
        std::string sList;
        for (const std::string& tool : missing)
            sList += " " + tool;
        GTEST_SKIP() << "a window manager test needs Xvfb, openbox, xprop, xwininfo and xdotool;"
                     << " missing:" << sList;
    }

    WorkingFolder folder;
    const std::string sDisplay = "DISPLAY=:";
    // Declared in start order, so they stop in the reverse one whatever the test's outcome.
    ChildProcess xvfb;
    ChildProcess openbox;
    ChildProcess viewer;
    const int nDisplay =
        StartXvfb(xvfb, FindProgram("Xvfb"),
                  std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight));
    ASSERT_GE(nDisplay, 0) << "Xvfb did not report a display";
    const XTools x(nDisplay);

    // The window manager keeps its settings and caches in the scratch folder.
    const std::vector<std::string> env = {
        sDisplay + std::to_string(nDisplay), "HOME=" + folder.File(""),
        "XDG_CONFIG_HOME=" + folder.File(".config"), "XDG_CACHE_HOME=" + folder.File(".cache")};
    ASSERT_TRUE(
        openbox.Start({FindProgram("openbox"), "--sm-disable"}, env, folder.File(""), -1, true));
    const auto wmDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!x.WindowManagerRunning() && openbox.IsRunning() &&
           std::chrono::steady_clock::now() < wmDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(x.WindowManagerRunning()) << "openbox did not start";

    std::vector<std::string> viewerEnv = env;
    viewerEnv.push_back("QT_QPA_PLATFORM=xcb");
    ASSERT_TRUE(viewer.Start({TINTARIUM_VIEWER}, viewerEnv, folder.File("")));

    const std::optional<FramedWindow> box = WaitForWindow(x, viewer, "_NET_WM_WINDOW_TYPE_DIALOG");
    ASSERT_TRUE(box.has_value()) << "no message box titled Tintarium appeared";
    EXPECT_EQ(x.Property(box->sId, "_NET_WM_NAME"), "\"Tintarium\"");
    {
        SCOPED_TRACE("message box");
        ExpectWholeFrameOnScreen(*box);
    }

    x.PressReturn(box->sId);
    const std::optional<FramedWindow> main = WaitForWindow(x, viewer, "_NET_WM_WINDOW_TYPE_NORMAL");
    ASSERT_TRUE(main.has_value()) << "the main window did not appear after the message box";
    {
        SCOPED_TRACE("main window");
        ExpectWholeFrameOnScreen(*main);
    }
    // The main window is centred on the screen, off at most by the frame the window manager
    // added after the place was chosen.
    EXPECT_NEAR(main->CentreX(), kScreenWidth / 2.0, (main->left + main->right) / 2.0 + 1);
    EXPECT_NEAR(main->CentreY(), kScreenHeight / 2.0, (main->top + main->bottom) / 2.0 + 1);
    // The box sat at the centre of the place where its owner then appeared.
    EXPECT_NEAR(box->CentreX(), main->CentreX(), 3);
    EXPECT_NEAR(box->CentreY(), main->CentreY(), 3);
    EXPECT_TRUE(viewer.IsRunning());
}

} // namespace
