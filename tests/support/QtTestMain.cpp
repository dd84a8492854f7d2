// The main of every test program that needs Qt: the tests run inside a Qt application (the
// offscreen platform under CTest), made before the first test and not during test discovery.
// Built with TINTARIUM_QT_DIALOG_TESTS, it also installs the dialog backend.
#if defined(TINTARIUM_QT_DIALOG_TESTS)
#include "platform/qt/dialog/QtDialogs.h"
#else
#include "platform/qt/QtPlatform.h"
#endif

#include <gtest/gtest.h>

namespace {

class QtApplicationEnvironment : public ::testing::Environment {
public:
    explicit QtApplicationEnvironment(char* pszName) : m_argv{pszName, nullptr} {}

    void SetUp() override {
#if defined(TINTARIUM_QT_DIALOG_TESTS)
        EnsureQtDialogs(m_argc, m_argv);
#else
        EnsureQtApplication(m_argc, m_argv);
#endif
    }

private:
    // Qt keeps references to both for the application's life, which is the program's.
    int m_argc = 1;
    char* m_argv[2];
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment(argv[0]));
    return RUN_ALL_TESTS();
}
