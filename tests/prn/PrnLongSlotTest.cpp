// A slot of nearly 4 GiB holding a few dots: its padding is skipped, not buffered, so reading it
// takes a few MB whatever the header says. Measured as the peak resident memory of a child
// process, on a sparse file made here.
#include "PrnTestSupport.h"

#include "prn/CPrnFile.h"
#include "prn/PrnBandReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t kWidth = 64; // 8-bit dots: the slot's data part is 64 bytes
// The bound on peak growth during the read. It is far below the slot's nearly 4 GiB, so a reader
// that buffered the padding would fail the test.
constexpr std::uint64_t kMaxGrowth = 64ull << 20;

// VmHWM gives the peak resident set in kB, hence the shift by 10 to get bytes. The function
// returns 0 when the line is missing.
std::uint64_t PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10) << 10;
    return 0;
}

// Restarts the peak at the present resident size.
void ResetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// Returns true only when Read succeeds and dot x of the single line holds x + 1, matching the
// raster written in the test.
bool ReadWhole(const std::string& path) {
    CPrnFile file;
    std::vector<cv::Mat> layers;
    int nColor = 0, nColorBit = 0, nDpiX = 0, nDpiY = 0;
    if (!file.Read(CString(path), nColor, nColorBit, nDpiX, nDpiY, layers)) return false;
    for (std::uint32_t x = 0; x < kWidth; ++x)
        if (layers.at(0).at<std::uint8_t>(0, int(x)) != x + 1) return false;
    return true;
}

// The image has a single line, so the reader must hand out exactly one band. A reader that reports
// failure counts as a miss even if the dots matched.
bool ReadBands(const std::string& path) {
    PrnBandReader reader;
    if (!reader.Open(CString(path))) return false;
    std::size_t nBands = 0;
    for (PrnBand band; reader.Next(band); ++nBands)
        for (std::uint32_t x = 0; x < kWidth; ++x)
            if (band.Row(0, 0)[x] != x + 1) return false;
    return nBands == 1 && !reader.Failed();
}

struct LongSlotCase {
    const char* name;
    bool (*fnRead)(const std::string&);
};

class PrnLongSlot : public ::testing::TestWithParam<LongSlotCase> {};

TEST_P(PrnLongSlot, IsReadWithBoundedMemory) {
    ScratchDir dir;
    MessageRecorder messages;
    const std::string path = dir.File("long-slot.prn");
    const std::uint32_t nLineBytes = 0xFFFFFFFFu - 48; // the file is 4 GiB - 1 bytes
    Bytes raster(kWidth);
    for (std::uint32_t x = 0; x < kWidth; ++x)
        raster[x] = static_cast<std::uint8_t>(x + 1);
    // Only the header and the 64 data bytes are written. Extending the file with truncate leaves
    // the rest as a hole that reads as zeros without using disk space.
    WriteBytes(path, FileBytes(MakeHeader(kWidth, 1, 1, 8, nLineBytes), raster));
    if (::truncate(path.c_str(), 0xFFFFFFFFLL) != 0) GTEST_SKIP() << "no sparse files here";

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // The read runs in a forked child so that its peak resident memory is measured apart from the
    // test process and anything earlier tests allocated.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        // The peak is reset before sampling, so nBefore is the current size and the difference is
        // only what the read added.
        ResetPeakResident();
        const std::uint64_t nBefore = PeakResidentBytes();
        const bool bRead = GetParam().fnRead(path);
        const std::uint64_t nGrowth = PeakResidentBytes() - nBefore;
        // The growth goes back to the parent through the pipe. The child then ends with _exit,
        // which skips the exit handlers and destructors it inherited, and its status is 0 only if
        // both the read and the send worked.
        const bool bSent = ::write(pipeFds[1], &nGrowth, sizeof nGrowth) == sizeof nGrowth;
        ::_exit(bRead && bSent ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::uint64_t nGrowth = 0;
    const bool bGot = ::read(pipeFds[0], &nGrowth, sizeof nGrowth) == sizeof nGrowth;
    ::close(pipeFds[0]);
    int nStatus = 0;
    // Waiting reaps the child. A nonzero status covers both a failed read and a failed send, so
    // the parent only trusts the growth after both checks pass.
    ASSERT_EQ(::waitpid(child, &nStatus, 0), child);
    ASSERT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << "the dots did not come back";
    ASSERT_TRUE(bGot);
    EXPECT_LT(nGrowth, kMaxGrowth) << "peak resident memory grew by " << (nGrowth >> 20) << " MiB";
}

INSTANTIATE_TEST_SUITE_P(Readers, PrnLongSlot,
                         ::testing::Values(LongSlotCase{"WholeImage", ReadWhole},
                                           LongSlotCase{"Bands", ReadBands}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
