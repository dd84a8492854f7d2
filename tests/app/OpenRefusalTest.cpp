// The main dialog refuses a file that would not fit in memory, or a path that is not a regular
// file, with its message, and keeps the stack, the composite and the rows it had.
#include "tests/app/AppTestSupport.h"

#include "prn/PrnMessages.h"
#include "prn/PrnReadMemory.h"
#include "tests/support/AvailableMemoryOverride.h"

#include <filesystem>
#include <sys/stat.h>

namespace {

constexpr std::uint64_t kMiB = 1u << 20;

class OpenRefusalTest : public AppTest {
protected:
    // The dialog with the default four-layer file open and its composite built.
    void OpenDefault(DialogProbe& dlg) {
        WritePrnFile("Quorvanta.prn", UniformLayers(4, 400, 300));
        ASSERT_TRUE(dlg.Open());
        ASSERT_TRUE(DialogProbe::WaitFor([&] { return dlg.Loaded(); }));
        ASSERT_EQ(dlg.Layers().size(), 4u);
        ASSERT_FALSE(dlg.Composite().empty());
    }
    // Checks that the dialog still holds the very stack and composite it had.
    static void ExpectKept(DialogProbe& dlg, const std::vector<cv::Mat>& layers,
                           const cv::Mat& composite) {
        EXPECT_FALSE(dlg.Loaded());
        ASSERT_EQ(dlg.Layers().size(), layers.size());
        for (std::size_t k = 0; k < layers.size(); ++k)
            EXPECT_EQ(dlg.Layers()[k].data, layers[k].data) << "layer " << k;
        EXPECT_EQ(dlg.Composite().data, composite.data);
        EXPECT_EQ(dlg.List().GetItemCount(), 5);
    }
    WorkingFolder m_folder;
};

TEST_F(OpenRefusalTest, AFileBeyondTheMemoryLeftIsRefusedWithTheFiguresAndTheStackKept) {
    DialogProbe dlg;
    OpenDefault(dlg);
    const std::vector<cv::Mat> layers = dlg.Layers();
    const cv::Mat composite = dlg.Composite();
    WritePrnFile(m_folder.File("next.prn"), UniformLayers(4, 1000, 1000));

    MessageRecorder messages;
    AvailableMemoryOverride available(20 * kMiB);
    dlg.LoadPrnFile(m_folder.File("next.prn"));
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_TRUE(messages.Texts()[0].starts_with("内存不足，无法打开此文件（需要 "))
        << messages.Texts()[0];
    EXPECT_TRUE(messages.Texts()[0].ends_with("，可用 20.0 MB）")) << messages.Texts()[0];
    ExpectKept(dlg, layers, composite);
}

// The new file alone would fit; with the stack, planes and composite the dialog still holds
// while it decodes, it does not.
TEST_F(OpenRefusalTest, WhatTheDialogStillHoldsCountsAgainstTheNextFile) {
    DialogProbe dlg;
    OpenDefault(dlg);
    const std::vector<cv::Mat> layers = dlg.Layers();
    const cv::Mat composite = dlg.Composite();
    const std::string sNext = m_folder.File("next.prn");
    WritePrnFile(sNext, UniformLayers(4, 400, 300));
    PrnHeader header{};
    header.nWidth = 400;
    header.nHeight = 300;
    header.nColor = 4;
    header.nColorBit = 8;
    header.nLineBytes = 400;
    PrnReadMemory alone;
    alone.bComposite = true;

    MessageRecorder messages;
    AvailableMemoryOverride available(PrnReadNeededBytes(header, alone));
    dlg.LoadPrnFile(sNext);
    EXPECT_EQ(messages.Texts().size(), 1u);
    ExpectKept(dlg, layers, composite);
}

TEST_F(OpenRefusalTest, AFileThatFitsStillOpens) {
    DialogProbe dlg;
    OpenDefault(dlg);
    WritePrnFile(m_folder.File("next.prn"), UniformLayers(3, 200, 100));
    MessageRecorder messages;
    AvailableMemoryOverride available(64 * kMiB);
    dlg.LoadPrnFile(m_folder.File("next.prn"));
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_TRUE(dlg.Loaded());
    EXPECT_EQ(dlg.Layers().size(), 3u);
}

TEST_F(OpenRefusalTest, APathThatIsNotARegularFileIsRefusedAndTheStackKept) {
    DialogProbe dlg;
    OpenDefault(dlg);
    const std::vector<cv::Mat> layers = dlg.Layers();
    const cv::Mat composite = dlg.Composite();
    std::filesystem::create_directory(m_folder.File("folder.prn"));
    MessageRecorder messages;
    dlg.LoadPrnFile(m_folder.File("folder.prn"));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{PrnMessage::kNotRegularFile});
    ExpectKept(dlg, layers, composite);
}

} // namespace
