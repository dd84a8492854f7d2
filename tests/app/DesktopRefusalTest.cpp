// Started from the desktop (--desktop, as the menu entry and the file manager's Inspect pass it),
// the inspector alone shows a file it cannot open in a message box that waits for the user;
// from a terminal or a script it writes the message to standard error and ends at once.
#include "tests/app/ChildProcess.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

std::string DamagedFile(const ScratchDir& dir) {
    const std::string sPath = dir.File("damaged.prn");
    std::ofstream(sPath) << "not a print raster";
    return sPath;
}

TEST(DesktopRefusalTest, FromAScriptTheMessageGoesToStandardErrorAndTheProgramEnds) {
    ScratchDir dir("tintarium-desktop");
    const std::string sOut =
        CommandOutput("QT_QPA_PLATFORM=offscreen '" TINTARIUM_VIEWER "' --inspect '" +
                      DamagedFile(dir) + "' 2>&1; echo \"status $?\"");
    EXPECT_NE(sOut.find("status 1"), std::string::npos) << sOut;
    EXPECT_GT(sOut.size(), std::string("status 1\n").size()) << "no message: " << sOut;
}

TEST(DesktopRefusalTest, FromTheDesktopAMessageBoxWaitsForTheUser) {
    ScratchDir dir("tintarium-desktop");
    ChildProcess viewer;
    ASSERT_TRUE(viewer.Start({TINTARIUM_VIEWER, "--desktop", "--inspect", DamagedFile(dir)},
                             {"QT_QPA_PLATFORM=offscreen"}, "", -1, true));
    // A box is up and waiting, where the script's run ended at once.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_TRUE(viewer.IsRunning());
}

} // namespace
