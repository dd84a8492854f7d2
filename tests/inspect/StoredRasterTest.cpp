// A job read from its file gives, row by row and dot by dot, what the decoded layers hold, at
// every depth, with padded and short slots and with a cache too small to keep a tile; a file cut
// short or replaced while open never stops the process: the missing dots read blank and the
// change is reported.
#include "tests/inspect/InspectJobs.h"
#include "tests/inspect/StoredJobFiles.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct RasterCase {
    const char* pszName;
    unsigned nBits;
    int nLayers, nWidth, nHeight;
    int nLineBytesDelta; // added to the writer's slot size; negative cuts the dots short
    std::uint64_t nCacheBytes;
};

const RasterCase kRasterCases[] = {
    {"one_bit_odd_width", 1, 4, 203, 37, 0, StoredRaster::kDefaultCacheBytes},
    {"two_bits_padded_slots", 2, 3, 77, 41, 12, StoredRaster::kDefaultCacheBytes},
    {"four_bits_short_slots", 4, 2, 90, 19, -20, StoredRaster::kDefaultCacheBytes},
    {"eight_bits_eight_layers", 8, 8, 61, 23, 0, StoredRaster::kDefaultCacheBytes},
    {"one_bit_cache_of_one_tile", 1, 5, 4099, 300, 0, 1},
};

class StoredRasterTest : public testing::TestWithParam<RasterCase> {
protected:
    ScratchDir m_dir{"tintarium-stored"};
};

// The job as the reader decodes it: dots past a short slot read 0.
InspectedJob AsRead(InspectedJob job, int nLineBytes) {
    const int nDots = nLineBytes * 8 / static_cast<int>(job.nColorBit);
    for (cv::Mat& layer : job.layers)
        if (nDots < layer.cols) layer.colRange(nDots, layer.cols).setTo(0);
    return job;
}

TEST_P(StoredRasterTest, RowsSpansAndSamplesEqualTheDecodedLayers) {
    const RasterCase& c = GetParam();
    const InspectedJob decoded = RandomJob(c.nBits, c.nLayers, c.nWidth, c.nHeight, 7);
    const int nLineBytes = static_cast<int>((c.nWidth * c.nBits + 31) / 32 * 4) + c.nLineBytesDelta;
    const std::string sPath = m_dir.File("job.prn");
    WriteJobFile(decoded, sPath, static_cast<std::uint32_t>(nLineBytes));
    const InspectedJob expected = AsRead(decoded, nLineBytes);
    const char* pszRefusal = nullptr;
    const auto raster = StoredRaster::Open(CString(sPath.c_str()), pszRefusal, c.nCacheBytes);
    ASSERT_TRUE(raster) << (pszRefusal ? pszRefusal : "refused");
    const InspectedJob job = InspectedJob::FromFile(raster);
    ASSERT_EQ(job.Problem(), "");
    std::mt19937 random(11);
    std::vector<std::uint8_t> scratch(static_cast<std::size_t>(c.nWidth));
    for (int n = 0; n < 400; ++n) {
        const int l = static_cast<int>(random() % static_cast<unsigned>(c.nLayers));
        const int y = static_cast<int>(random() % static_cast<unsigned>(c.nHeight));
        const int x0 = static_cast<int>(random() % static_cast<unsigned>(c.nWidth));
        const int nSpan = 1 + static_cast<int>(random() % static_cast<unsigned>(c.nWidth - x0));
        const std::uint8_t* pRow = job.Row(l, y, x0, nSpan, scratch.data());
        const std::uint8_t* pExpected =
            expected.layers[static_cast<std::size_t>(l)].ptr<std::uint8_t>(y) + x0;
        ASSERT_EQ(std::vector<std::uint8_t>(pRow, pRow + nSpan),
                  std::vector<std::uint8_t>(pExpected, pExpected + nSpan))
            << "layer " << l << " row " << y << " dots " << x0 << " + " << nSpan;
        // Every third column from x0 on, straight from the file.
        std::vector<int> cols;
        for (int x = x0; x < x0 + nSpan; x += 3)
            cols.push_back(x);
        std::vector<std::uint8_t> sampled(cols.size());
        job.Sample(l, y, cols.data(), static_cast<int>(cols.size()), sampled.data());
        for (std::size_t i = 0; i < cols.size(); ++i)
            ASSERT_EQ(sampled[i], pExpected[cols[i] - x0]) << "sampled dot " << cols[i];
    }
    EXPECT_FALSE(raster->Changed());
    EXPECT_FALSE(raster->CheckFile());
}

INSTANTIATE_TEST_SUITE_P(Depths, StoredRasterTest, testing::ValuesIn(kRasterCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

class StoredFileChangeTest : public testing::Test {
protected:
    ScratchDir m_dir{"tintarium-stored"};
};

TEST_F(StoredFileChangeTest, ACutFileReadsBlankPastItsEndAndSaysItChanged) {
    const InspectedJob decoded = RandomJob(1, 4, 500, 400, 3);
    const std::string sPath = m_dir.File("job.prn");
    WriteJobFile(decoded, sPath);
    const InspectedJob job = StoredJob(sPath);
    std::vector<std::uint8_t> row(500);
    job.Row(0, 10, 0, 500, row.data()); // a tile of the top now in the cache
    fs::resize_file(sPath, fs::file_size(sPath) / 2);
    EXPECT_TRUE(job.stored->CheckFile());
    // The top was read before the cut; the bottom is gone and reads blank.
    const std::uint8_t* pTop = job.Row(0, 10, 0, 500, row.data());
    EXPECT_TRUE(std::equal(pTop, pTop + 500, decoded.layers[0].ptr<std::uint8_t>(10)));
    const std::uint8_t* pBottom = job.Row(3, 399, 0, 500, row.data());
    EXPECT_TRUE(std::all_of(pBottom, pBottom + 500, [](std::uint8_t v) { return v == 0; }));
    EXPECT_TRUE(job.stored->Changed());
}

TEST_F(StoredFileChangeTest, AReplacedFileIsSaidToHaveChangedAndTheOpenOneIsStillRead) {
    const InspectedJob decoded = RandomJob(2, 2, 120, 90, 5);
    const std::string sPath = m_dir.File("job.prn");
    WriteJobFile(decoded, sPath);
    const InspectedJob job = StoredJob(sPath);
    WriteJobFile(RandomJob(2, 2, 120, 90, 6), m_dir.File("other.prn"));
    fs::rename(m_dir.File("other.prn"), sPath);
    EXPECT_TRUE(job.stored->CheckFile());
    std::vector<std::uint8_t> row(120);
    const std::uint8_t* pRow = job.Row(1, 89, 0, 120, row.data());
    EXPECT_TRUE(std::equal(pRow, pRow + 120, decoded.layers[1].ptr<std::uint8_t>(89)));
}

} // namespace
