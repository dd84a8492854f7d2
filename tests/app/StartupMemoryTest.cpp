// A job given on the command line whose decoded layers do not fit the memory there is goes to
// the inspector alone, which fits its cache and levels to that memory: the dialog's check and the
// inspector's, for one job under several amounts of memory.
#include "app/StartupMemory.h"
#include "inspect/Overview.h"
#include "prn/PrnHeader.h"
#include "tests/support/AvailableMemoryOverride.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

constexpr std::uint64_t kMebibyte = std::uint64_t{1} << 20;

// A sparse 1-bit job of four 20000 x 20000 layers: 200 MB stored, 1.6 GB decoded.
std::string WriteSparseJob(const ScratchDir& dir) {
    PrnHeader h{};
    h.nMagic = kPrnMagic;
    h.nDpiX = h.nDpiY = 2400;
    h.nLineBytes = 20000 / 8;
    h.nHeight = h.nWidth = 20000;
    h.nColor = 4;
    h.nColorBit = 1;
    const std::string sPath = dir.File("plate.prn");
    std::ofstream(sPath, std::ios::binary).write(reinterpret_cast<const char*>(&h), sizeof h);
    std::filesystem::resize_file(sPath, sizeof h + std::uint64_t{h.nLineBytes} * h.nHeight * 4);
    return sPath;
}

struct MemoryCase {
    const char* pszName;
    std::uint64_t nAvailable;
    bool bDialogFits;
    bool bInspectorFits;
};

class StartupMemoryTest : public testing::TestWithParam<MemoryCase> {};

TEST_P(StartupMemoryTest, TheDialogOrTheInspectorAloneOrNeither) {
    const MemoryCase& c = GetParam();
    ScratchDir dir("tintarium-startup");
    const std::string sPath = WriteSparseJob(dir);
    AvailableMemoryOverride memory(c.nAvailable);
    const StartupMemory dialog = StartupMemoryFor(sPath);
    EXPECT_EQ(dialog.bFits, c.bDialogFits) << dialog.nNeeded << " needed";
    EXPECT_EQ(dialog.nAvailable, c.nAvailable);
    const char* pszRefusal = nullptr;
    const auto raster = StoredRaster::Open(CString(sPath.c_str()), pszRefusal);
    ASSERT_TRUE(raster);
    const StoredFit fit = FitStoredInspector(*raster);
    EXPECT_EQ(fit.sRefusal.empty(), c.bInspectorFits) << fit.sRefusal;
    if (!c.bInspectorFits) return;
    // What it will hold stays within what there is.
    raster->SetCacheBytes(fit.nCacheBytes);
    EXPECT_LE(StoredInspectorBytes(InspectedJob::FromFile(raster, fit.nOverviewRoom)),
              c.nAvailable);
}

INSTANTIATE_TEST_SUITE_P(
    Memory, StartupMemoryTest,
    testing::Values(MemoryCase{"plenty", 64 * 1024 * kMebibyte, true, true},
                    MemoryCase{"room_for_the_inspector_alone", 1024 * kMebibyte, false, true},
                    MemoryCase{"tight_room_for_the_inspector", 300 * kMebibyte, false, true},
                    MemoryCase{"room_for_neither", 60 * kMebibyte, false, false}),
    [](const auto& info) { return std::string(info.param.pszName); });

TEST(StartupMemory, AFileThatDoesNotOpenIsLeftToTheDialog) {
    AvailableMemoryOverride memory(1 * kMebibyte);
    EXPECT_TRUE(StartupMemoryFor("/nonexistent/job.prn").bFits);
}

} // namespace
