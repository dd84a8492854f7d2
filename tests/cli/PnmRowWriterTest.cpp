// A .pgm or .ppm written a band at a time holds the same bytes as one written a row at a time:
// the header, then every row in order, with nothing of the rows' padding in memory.
#include "imageio/PnmRowWriter.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct BandCase {
    const char* pszName;
    bool bColour;                   // a .ppm
    int nChannels;                  // of the rows given
    std::size_t nPad;               // bytes after each row in memory
    std::vector<std::size_t> bands; // rows handed over together, in order
};

class PnmRowWriterTest : public testing::TestWithParam<BandCase> {};

TEST_P(PnmRowWriterTest, WritesTheRowsOfEveryBandInOrder) {
    const BandCase& c = GetParam();
    constexpr std::uint32_t kWidth = 13;
    std::uint32_t nHeight = 0;
    for (std::size_t nRows : c.bands)
        nHeight += static_cast<std::uint32_t>(nRows);
    const std::size_t nRowBytes = kWidth * static_cast<std::size_t>(c.nChannels);
    const std::size_t nStride = nRowBytes + c.nPad;
    std::vector<std::uint8_t> rows(nHeight * nStride, 0xEE); // the padding shows if written
    for (std::size_t y = 0; y < nHeight; ++y)
        for (std::size_t i = 0; i < nRowBytes; ++i)
            rows[y * nStride + i] = static_cast<std::uint8_t>(y * 29 + i);

    ScratchDir dir;
    const std::string sPath = dir.File(c.bColour ? "out.ppm" : "out.pgm");
    {
        CFile file;
        ASSERT_TRUE(file.Open(CString(sPath), CFile::modeCreate | CFile::modeWrite));
        PnmRowWriter writer(file, c.bColour, kWidth, nHeight, c.nChannels);
        std::size_t nDone = 0;
        for (std::size_t nRows : c.bands) {
            writer.WriteRows(rows.data() + nDone * nStride, nRows, nStride);
            nDone += nRows;
        }
        writer.Finish();
        file.Close();
    }

    const bool bExpand = c.bColour && c.nChannels == 1;
    std::string sExpected = std::string(c.bColour ? "P6\n" : "P5\n") + std::to_string(kWidth) +
                            " " + std::to_string(nHeight) + "\n255\n";
    for (std::size_t y = 0; y < nHeight; ++y)
        for (std::size_t i = 0; i < nRowBytes; ++i)
            sExpected.append(bExpand ? 3 : 1, static_cast<char>(rows[y * nStride + i]));
    EXPECT_EQ(FileBytes(sPath), sExpected);
}

const BandCase kBandCases[] = {
    {"GreyBands", false, 1, 0, {4, 1, 6}},        {"GreyRowsWithPadding", false, 1, 3, {5, 2}},
    {"ColourBands", true, 3, 0, {3, 3}},          {"GreyIntoColour", true, 1, 0, {2, 5}},
    {"EmptyBandBetween", false, 1, 0, {3, 0, 2}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PnmRowWriterTest, testing::ValuesIn(kBandCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

} // namespace
