// Runs the window tests inside a Qt application (the offscreen platform under CTest).
#include "platform/qt/QtPlatform.h"

#include <gtest/gtest.h>

namespace {

class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "platform_window_tests";
        static char* argv[] = {name, nullptr};
        EnsureQtApplication(argc, argv);
    }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);
    return RUN_ALL_TESTS();
}
