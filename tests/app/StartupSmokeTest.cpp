// The real viewer on a real X server: started in a folder holding "Quorvanta.prn" under Xvfb
// with Qt's xcb platform, its window is captured with xwd and must show the opened file.
// Skipped where Xvfb or xwd is not installed.
#include "tests/app/AppTestSupport.h"
#include "tests/app/ChildProcess.h"
#include "tools/screenshot/XwdImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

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
    const int nDisplay = StartXvfb(xvfb, sXvfb, "1600x1200");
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
