// Started alone on a file it cannot show, the inspector says why and ends with status 1: it has
// no window yet in which the refusal could appear otherwise.
#include "inspectorwindow/InspectorStartup.h"
#include "platform/MessageRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

const std::filesystem::path kMalformed = TINTARIUM_MALFORMED_DIR;

std::vector<std::string> MalformedFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kMalformed))
        if (entry.path().extension() == ".prn") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class InspectorStartupTest : public ::testing::TestWithParam<std::string> {};

TEST_P(InspectorStartupTest, RefusalIsToldAndEndsTheProgram) {
    MessageRecorder messages;
    EXPECT_EQ(RunInspectorAlone((kMalformed / GetParam()).string(), "tintarium"), 1);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_FALSE(messages.Texts()[0].empty());
}

INSTANTIATE_TEST_SUITE_P(Malformed, InspectorStartupTest, ::testing::ValuesIn(MalformedFiles()),
                         [](const auto& info) {
                             std::string sName = std::filesystem::path(info.param).stem().string();
                             std::replace(sName.begin(), sName.end(), '-', '_');
                             return sName;
                         });

} // namespace
