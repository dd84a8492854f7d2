// Reading within limits: a file whose read would not fit in the memory the process can have is
// refused before anything is allocated, and a path that is not a regular file is refused at
// once instead of blocking; in both cases the caller's stack stays as it was.
#include "PrnTestSupport.h"

#include "prn/CPrnFile.h"
#include "prn/PrnMessages.h"
#include "prn/PrnReadMemory.h"
#include "tests/support/AvailableMemoryOverride.h"
#include "tests/support/GuardedChild.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kMiB = 1u << 20;

struct FitCase {
    const char* pszName;
    std::uint32_t nColor;
    std::uint64_t nHeld;    // what the caller says it holds
    bool bComposite;        // whether the caller says it builds the composite
    bool bPlainForm;        // read through the form without the memory argument
    PrnReadMemory sizedFor; // the availability is the need of this plan ...
    std::int64_t nDelta;    // ... plus this
    bool bOpens;
};

class PrnReadFitTest : public testing::TestWithParam<FitCase> {
protected:
    ScratchDir m_dir;
    MessageRecorder m_messages;
};

TEST_P(PrnReadFitTest, RefusesWhatDoesNotFitAndKeepsTheStack) {
    const FitCase& c = GetParam();
    const PrnHeader header = MakeHeader(300, 200, c.nColor, 8, 300);
    const std::string path = m_dir.File("in.prn");
    WriteBytes(path, FileBytes(header, Bytes(std::size_t{300} * 200 * c.nColor, 7)));
    const std::uint64_t nAvailable = PrnReadNeededBytes(header, c.sizedFor) + c.nDelta;
    AvailableMemoryOverride available(nAvailable);

    const std::vector<cv::Mat> sentinel = SentinelStack();
    std::vector<cv::Mat> layers = sentinel;
    int nColor = -1, nColorBit = -1, nDpiX = -1, nDpiY = -1;
    PrnReadMemory memory;
    memory.nHeldBytes = c.nHeld;
    memory.bComposite = c.bComposite;
    CPrnFile file;
    const bool bRead =
        c.bPlainForm ? file.Read(CString(path), nColor, nColorBit, nDpiX, nDpiY, layers)
                     : file.Read(CString(path), nColor, nColorBit, nDpiX, nDpiY, layers, memory);
    ASSERT_EQ(bRead, c.bOpens);
    if (c.bOpens) {
        EXPECT_TRUE(m_messages.Texts().empty());
        EXPECT_EQ(layers.size(), c.nColor);
        EXPECT_FALSE(memory.bRefused);
        return;
    }
    EXPECT_TRUE(IsUntouchedSentinel(layers, sentinel));
    EXPECT_EQ(nColor, -1);
    const std::uint64_t nNeeded = PrnReadNeededBytes(header, memory);
    EXPECT_EQ(m_messages.Texts(),
              std::vector<std::string>{NotEnoughMemoryMessage(nNeeded, nAvailable)});
    if (!c.bPlainForm) {
        EXPECT_TRUE(memory.bRefused);
        EXPECT_EQ(memory.nNeededBytes, nNeeded);
        EXPECT_EQ(memory.nAvailableBytes, nAvailable);
    }
}

PrnReadMemory Plan(std::uint64_t nHeld, bool bComposite) {
    PrnReadMemory memory;
    memory.nHeldBytes = nHeld;
    memory.bComposite = bComposite;
    return memory;
}

INSTANTIATE_TEST_SUITE_P(
    Plans, PrnReadFitTest,
    testing::Values(
        FitCase{"exactly_enough_opens", 4, 0, true, false, Plan(0, true), 0, true},
        FitCase{"one_byte_short_is_refused", 4, 0, true, false, Plan(0, true), -1, false},
        FitCase{"the_plain_form_checks_the_layers", 2, 0, false, true, Plan(0, false), -1, false},
        FitCase{"what_the_caller_holds_counts", 2, 64 * kMiB, false, false, Plan(0, false), 0,
                false},
        FitCase{"the_composite_of_four_layers_counts", 4, 0, true, false, Plan(0, false), 0, false},
        FitCase{"three_layers_build_no_composite", 3, 0, true, false, Plan(0, false), 0, true}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.pszName); });

TEST(PrnReadFitUnknownTest, AnUnknownAvailabilityOpens) {
    ScratchDir dir;
    const std::string path = dir.File("in.prn");
    WriteBytes(path, FileBytes(MakeHeader(4, 2, 1, 8, 4), Bytes(8, 1)));
    AvailableMemoryOverride available(std::nullopt);
    std::vector<cv::Mat> layers;
    int n1 = 0, n2 = 0, n3 = 0, n4 = 0;
    EXPECT_TRUE(CPrnFile().Read(CString(path), n1, n2, n3, n4, layers));
}

struct NeedCase {
    const char* pszName;
    PrnHeader header;
    PrnReadMemory memory;
    std::uint64_t nExpected;
};

class PrnReadNeedTest : public testing::TestWithParam<NeedCase> {};

// Worked by hand: peak = held + layers + max(read buffers, composite); need = peak + 16 MiB +
// peak / 64.
TEST_P(PrnReadNeedTest, CountsThePeakAndTheMargin) {
    EXPECT_EQ(PrnReadNeededBytes(GetParam().header, GetParam().memory), GetParam().nExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, PrnReadNeedTest,
    testing::Values(
        // 4 layers of 1000 x 1000: 4 000 000 bytes; the whole raster (4 000 000) is one buffer;
        // the composite, 6 000 000, is the larger; peak 10 000 000.
        NeedCase{"four_layers_with_composite", MakeHeader(1000, 1000, 4, 8, 1000), Plan(0, true),
                 10'000'000 + 16 * kMiB + 10'000'000 / 64},
        // Without the composite: 4 000 000 + 4 000 000 of buffers + 1 000 000 held.
        NeedCase{"held_and_buffers", MakeHeader(1000, 1000, 4, 8, 1000), Plan(1'000'000, false),
                 9'000'000 + 16 * kMiB + 9'000'000 / 64},
        // One 1-bit layer of 16 384 x 8192 dots in 2048-byte slots: two 4 MiB read pieces.
        NeedCase{"two_pieces_of_a_big_raster", MakeHeader(16384, 8192, 1, 1, 2048), Plan(0, true),
                 (128 + 8) * kMiB + 16 * kMiB + (128 + 8) * kMiB / 64},
        // A line row of 32 MiB is read in pieces too: the buffers stay at two 4 MiB pieces.
        NeedCase{"a_line_row_beyond_the_piece", MakeHeader(1, 4, 1, 8, 32 << 20), Plan(0, false),
                 4 + 8 * kMiB + 16 * kMiB + (4 + 8 * kMiB) / 64},
        NeedCase{"an_overflowing_count_saturates",
                 MakeHeader(0xFFFFFFFFu, 0xFFFFFFFFu, 8, 8, 0xFFFFFFFFu), Plan(0, true),
                 std::numeric_limits<std::uint64_t>::max()}),
    [](const testing::TestParamInfo<NeedCase>& info) { return std::string(info.param.pszName); });

struct SizeTextCase {
    std::uint64_t nBytes;
    const char* pszText;
};

class MemorySizeTextTest : public testing::TestWithParam<SizeTextCase> {};

TEST_P(MemorySizeTextTest, WritesMegabytesOrGigabytesWithOneDecimal) {
    EXPECT_EQ(MemorySizeText(GetParam().nBytes), GetParam().pszText);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MemorySizeTextTest,
                         testing::Values(SizeTextCase{0, "0.0 MB"},
                                         SizeTextCase{851'758'285, "812.3 MB"},
                                         SizeTextCase{1023 * kMiB + 900 * 1024, "1023.9 MB"},
                                         SizeTextCase{1024 * kMiB - 1, "1.0 GB"},
                                         SizeTextCase{1536 * kMiB, "1.5 GB"},
                                         SizeTextCase{std::uint64_t{40} << 30, "40.0 GB"}));

TEST(NotEnoughMemoryMessageTest, NamesBothSizesInTheFixedText) {
    EXPECT_EQ(NotEnoughMemoryMessage(1536 * kMiB, 851'758'285),
              "内存不足，无法打开此文件（需要 1.5 GB，可用 812.3 MB）");
}

struct PathCase {
    const char* pszName;
    const char* pszPath; // in the scratch folder, or absolute
};

class PrnReadPathKindTest : public testing::TestWithParam<PathCase> {};

// Each read runs in a child process: a read that blocks fails the test instead of hanging it.
TEST_P(PrnReadPathKindTest, RefusesAtOnceWithTheMessageAndKeepsTheStack) {
    ScratchDir dir;
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    fs::create_symlink(dir.File("fifo"), dir.File("link-to-fifo"));
    fs::create_directory(dir.File("folder.prn"));
    const fs::path path = dir.Path() / GetParam().pszPath;
    const std::optional<int> status = RunInGuardedChild([&] {
        MessageRecorder messages;
        const std::vector<cv::Mat> sentinel = SentinelStack();
        std::vector<cv::Mat> layers = sentinel;
        int n1 = -1, n2 = -1, n3 = -1, n4 = -1;
        if (CPrnFile().Read(CString(path.string()), n1, n2, n3, n4, layers)) return 2;
        if (messages.Texts() != std::vector<std::string>{PrnMessage::kNotRegularFile}) return 3;
        return IsUntouchedSentinel(layers, sentinel) && n1 == -1 ? 0 : 4;
    });
    EXPECT_EQ(status, 0) << "2: read, 3: another message, 4: the stack changed, none: blocked";
}

INSTANTIATE_TEST_SUITE_P(Paths, PrnReadPathKindTest,
                         testing::Values(PathCase{"fifo_without_writer", "fifo"},
                                         PathCase{"link_to_fifo", "link-to-fifo"},
                                         PathCase{"folder", "folder.prn"},
                                         PathCase{"zero_device", "/dev/zero"}),
                         [](const testing::TestParamInfo<PathCase>& info) {
                             return std::string(info.param.pszName);
                         });

} // namespace
