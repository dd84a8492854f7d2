// Runs the dialog tests inside a Qt application (the offscreen platform under CTest).
#include "platform/qt/dialog/QtDialogs.h"

#include <gtest/gtest.h>

// Fontconfig keeps the configuration that Qt's font database loads until the process ends and
// never frees it; the leak checker is told to leave that library alone.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

class QtDialogEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "platform_dialog_tests";
        static char* argv[] = {name, nullptr};
        EnsureQtDialogs(argc, argv);
    }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new QtDialogEnvironment);
    return RUN_ALL_TESTS();
}
