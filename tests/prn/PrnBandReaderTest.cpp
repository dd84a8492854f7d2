// The band reader: every band matches the plain slot decoder at every depth, band height, piece
// size and layer choice; Read built on it gives the same layers; refusals and shrinking files.
#include "PrnTestSupport.h"

#include "prn/CPrnFile.h"
#include "prn/PrnBandReader.h"
#include "prn/PrnMessages.h"
#include "prn/SlotDecoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unistd.h>

namespace {

struct BandCase {
    std::string name;
    std::uint32_t nWidth, nHeight, nColor, nColorBit, nLineBytes;
    PrnBandReader::Budget budget;
    std::uint32_t nLayerMask;
};

// The header's layers decoded slot by slot from the whole raster, the reference for every band.
std::vector<Bytes> PlainDecode(const PrnHeader& h, const Bytes& raster) {
    std::vector<Bytes> layers(h.nColor, Bytes(std::size_t{h.nWidth} * h.nHeight));
    for (std::uint32_t y = 0; y < h.nHeight; ++y)
        for (std::uint32_t k = 0; k < h.nColor; ++k)
            DecodeSlot(raster.data() + (std::size_t{y} * h.nColor + k) * h.nLineBytes, h.nLineBytes,
                       h.nColorBit, layers[k].data() + std::size_t{y} * h.nWidth, h.nWidth);
    return layers;
}

class PrnBands : public ::testing::TestWithParam<BandCase> {
protected:
    ScratchDir m_dir;
    MessageRecorder m_messages;
};

TEST_P(PrnBands, EveryBandMatchesThePlainDecoder) {
    const BandCase& c = GetParam();
    const PrnHeader header = MakeHeader(c.nWidth, c.nHeight, c.nColor, c.nColorBit, c.nLineBytes);
    Bytes raster(std::size_t{c.nLineBytes} * c.nHeight * c.nColor);
    std::mt19937 random(c.nWidth * 31 + c.nColorBit);
    for (std::uint8_t& byte : raster)
        byte = static_cast<std::uint8_t>(random()); // padding too, which must not show
    const std::string path = m_dir.File("bands.prn");
    WriteBytes(path, FileBytes(header, raster));
    const std::vector<Bytes> expected = PlainDecode(header, raster);

    PrnBandReader reader(c.budget);
    ASSERT_TRUE(reader.Open(CString(path)));
    reader.SelectLayers(c.nLayerMask);
    std::uint64_t nNextRow = 0;
    for (PrnBand band; reader.Next(band);) {
        ASSERT_EQ(band.nFirstRow, nNextRow);
        ASSERT_GE(band.nRows, 1u);
        ASSERT_EQ(band.nWidth, c.nWidth);
        for (std::uint32_t k = 0; k < kPrnMaxLayers; ++k) {
            const bool bChosen = k < c.nColor && ((c.nLayerMask >> k) & 1u);
            ASSERT_EQ(band.HasLayer(k), bChosen) << "layer " << k;
            if (!bChosen) continue;
            for (std::size_t i = 0; i < band.nRows; ++i) {
                const std::uint8_t* pWant = expected[k].data() + (band.nFirstRow + i) * c.nWidth;
                ASSERT_EQ(Bytes(band.Row(k, i), band.Row(k, i) + c.nWidth),
                          Bytes(pWant, pWant + c.nWidth))
                    << "layer " << k << " row " << band.nFirstRow + i;
            }
        }
        nNextRow += band.nRows;
        EXPECT_EQ(reader.GetRowsDone(), nNextRow);
    }
    EXPECT_FALSE(reader.Failed());
    EXPECT_EQ(nNextRow, c.nHeight);

    // Read, built on the same reader with its own budget, yields the same layers.
    CPrnFile file;
    std::vector<cv::Mat> layers;
    int nColor = 0, nColorBit = 0, nDpiX = 0, nDpiY = 0;
    ASSERT_TRUE(file.Read(CString(path), nColor, nColorBit, nDpiX, nDpiY, layers));
    ASSERT_EQ(layers.size(), c.nColor);
    for (std::uint32_t k = 0; k < c.nColor; ++k)
        EXPECT_EQ(Bytes(layers[k].datastart, layers[k].dataend), expected[k]) << "layer " << k;
    EXPECT_TRUE(m_messages.Texts().empty());
}

std::vector<BandCase> BandCases() {
    struct Shape {
        const char* name;
        std::uint32_t nWidth, nHeight, nColor;
        int nExtraLineBytes; // beside the data part: padding (> 0) or a short slot (< 0)
    };
    const Shape shapes[] = {
        {"FullSlots", 64, 7, 3, 0},      // the data part fills the slot exactly
        {"Padded", 37, 6, 4, 3},         // a partial last byte and padding
        {"LongPadding", 21, 5, 2, 9000}, // padding past what is read with the data
        {"ShortSlots", 50, 4, 2, -3},    // slots end before their lines: dots read as 0
    };
    struct Limits {
        const char* name;
        PrnBandReader::Budget budget;
    };
    const Limits limits[] = {
        {"Default", {}},
        {"OneRowBands", {1, 4u << 20}},
        {"TwoRowBands", {2 * 64 * 4, 4u << 20}},
        {"PiecesOfThreeBytes", {1, 3}},
        {"PiecesOfOneByte", {8u << 20, 1}},
    };
    std::vector<BandCase> cases;
    for (const std::uint32_t nColorBit : {1u, 2u, 4u, 8u})
        for (const Shape& shape : shapes)
            for (const Limits& limit : limits) {
                const std::uint32_t nData = (shape.nWidth * nColorBit + 7) / 8;
                const auto nLineBytes = static_cast<std::uint32_t>(
                    std::max(1, static_cast<int>(nData) + shape.nExtraLineBytes));
                cases.push_back({std::string(shape.name) + "_" + std::to_string(nColorBit) +
                                     "Bit_" + limit.name,
                                 shape.nWidth, shape.nHeight, shape.nColor, nColorBit, nLineBytes,
                                 limit.budget, 0xFF});
            }
    // A choice of layers: the others' slots are skipped, near ones read over, far ones sought past.
    cases.push_back({"SecondAndFourthOfFour", 40, 9, 4, 2, 12, {}, 0b1010});
    cases.push_back({"LastOfFourPadded", 40, 9, 4, 1, 6000, {}, 0b1000});
    cases.push_back({"FirstAndLastInPieces", 99, 3, 3, 8, 100, {1, 16}, 0b101});
    cases.push_back({"OneOfTwoInOneRowBands", 33, 5, 2, 4, 20, {1, 4u << 20}, 0b01});
    // Depths the format does not know decode to 0 without reading a byte.
    cases.push_back({"ThreeBitsAllZero", 30, 4, 2, 3, 12, {1, 2}, 0xFF});
    cases.push_back({"NoSlotBytes", 30, 4, 2, 1, 0, {}, 0xFF});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Shapes, PrnBands, ::testing::ValuesIn(BandCases()),
                         [](const auto& info) { return info.param.name; });

TEST(PrnBandReader, BandsStayWithinTheBudget) {
    ScratchDir dir;
    const std::uint32_t nWidth = 1000, nHeight = 100;
    const std::string path = dir.File("budget.prn");
    WriteBytes(path, FileBytes(MakeHeader(nWidth, nHeight, 2, 8, nWidth),
                               Bytes(std::size_t{nWidth} * nHeight * 2, 9)));
    PrnBandReader reader({10 * 2 * nWidth, 4u << 20}); // ten rows of both layers
    ASSERT_TRUE(reader.Open(CString(path)));
    std::size_t nBands = 0;
    for (PrnBand band; reader.Next(band); ++nBands)
        EXPECT_EQ(band.nRows, 10u);
    EXPECT_EQ(nBands, 10u);
}

TEST(PrnBandReader, NothingToDecodeGivesNoBand) {
    ScratchDir dir;
    MessageRecorder messages;
    const std::string path = dir.File("none.prn");
    WriteBytes(path, FileBytes(MakeHeader(10, 2, 2, 1, 4), Bytes(16, 0xFF)));
    PrnBandReader reader;
    ASSERT_TRUE(reader.Open(CString(path)));
    reader.SelectLayers(0b100); // only a layer the file does not have
    PrnBand band;
    EXPECT_FALSE(reader.Next(band));
    EXPECT_FALSE(reader.Failed());
}

struct Shrink {
    const char* name;
    std::uint64_t nKeptRasterBytes; // what is left of the raster once the first band is out
    std::uint32_t nLineBytes;
};

class PrnBandShrink : public ::testing::TestWithParam<Shrink> {};

TEST_P(PrnBandShrink, FileThatShrinksWhileReadIsRefused) {
    const Shrink& s = GetParam();
    ScratchDir dir;
    MessageRecorder messages;
    const std::uint32_t nWidth = 16, nHeight = 40; // 8-bit: 16 data bytes a slot
    const std::string path = dir.File("shrinks.prn");
    WriteBytes(path, FileBytes(MakeHeader(nWidth, nHeight, 1, 8, s.nLineBytes),
                               Bytes(std::size_t{s.nLineBytes} * nHeight, 7)));
    PrnBandReader reader({nWidth, 4u << 20}); // one row a band
    ASSERT_TRUE(reader.Open(CString(path)));
    PrnBand band;
    ASSERT_TRUE(reader.Next(band));
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(48 + s.nKeptRasterBytes)), 0);
    while (reader.Next(band)) {
    }
    EXPECT_TRUE(reader.Failed());
    EXPECT_STREQ(reader.GetRefusal(), PrnMessage::kFileTooShort);
    EXPECT_TRUE(messages.Texts().empty()); // the reader itself shows nothing
}

INSTANTIATE_TEST_SUITE_P(
    Shrinks, PrnBandShrink,
    ::testing::Values(Shrink{"ToItsHeader", 0, 16}, Shrink{"ByTheLastDataByte", 16 * 40 - 1, 16},
                      // The last slot's padding is never read, yet its loss is noticed.
                      Shrink{"ByTheLastSlotsPadding", 40 * 10000 - 1, 10000}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
