// The format's own examples, byte for byte, through the writer and the reader.
#include "PrnTestSupport.h"

#include "prn/CPrnFile.h"

#include <gtest/gtest.h>

namespace {

// Each parameterised fixture below inherits this one, so every test gets its own scratch folder
// and its own CPrnFile.
class PrnFormat : public ::testing::Test {
protected:
    // Reads bytes as a file; fails the test when Read refuses.
    std::vector<cv::Mat> ReadFile(const Bytes& bytes) {
        // The header values that Read fills in are dropped here, because callers of this helper
        // only look at the layers.
        const std::string path = m_dir.File("in.prn");
        WriteBytes(path, bytes);
        int nColor = -1, nColorBit = -1, nDpiX = -1, nDpiY = -1;
        std::vector<cv::Mat> layers;
        EXPECT_TRUE(m_file.Read(CString(path), nColor, nColorBit, nDpiX, nDpiY, layers));
        return layers;
    }

    ScratchDir m_dir;
    CPrnFile m_file;
};

// Copies the dots into a one-row, single-channel 8-bit image with one column per dot.
cv::Mat Row(std::initializer_list<std::uint8_t> dots) {
    return cv::Mat(std::vector<std::uint8_t>(dots), true).reshape(1, 1);
}

// The 48-byte header followed by two 4-byte slots, one for each layer of the single line. The
// write test checks these bytes from one side and the read test from the other.
const Bytes kTwoLayerFile = {0x55, 0x55, 0x00, 0x00, 0x58, 0x02, 0x00, 0x00, 0x2C, 0x01, 0x00, 0x00,
                             0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
                             0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                             0xC4, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00};

TEST_F(PrnFormat, TwoLayersOfThreeDotsAtTwoBitsAreTheFiftySixByteFile) {
    std::vector<cv::Mat> layers = {Row({255, 0, 85}), Row({0, 170, 255})};
    const std::string path = m_dir.File("out.prn");
    // Three dots at 2 bits take 6 bits, which is one byte, and the slot is rounded up to a whole
    // 4-byte word. That gives nLineBytes 4 and a file of 48 + 2 × 4 = 56 bytes.
    ASSERT_TRUE(m_file.Write(CString(path), 3, 1, 2, 2, 600, 300, layers, false));
    EXPECT_EQ(ReadBytes(path), kTwoLayerFile);
    EXPECT_EQ(m_file.GetHeader().nLineBytes, 4u);
}

TEST_F(PrnFormat, TheFiftySixByteFileReadsBackItsDotsAndHeader) {
    const std::string path = m_dir.File("in.prn");
    WriteBytes(path, kTwoLayerFile);
    int nColor = 0, nColorBit = 0, nDpiX = 0, nDpiY = 0;
    std::vector<cv::Mat> layers;
    ASSERT_TRUE(m_file.Read(CString(path), nColor, nColorBit, nDpiX, nDpiY, layers));
    EXPECT_EQ(nColor, 2);
    EXPECT_EQ(nColorBit, 2);
    EXPECT_EQ(nDpiX, 600);
    EXPECT_EQ(nDpiY, 300);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_TRUE(SameDots(layers[0], Row({255, 0, 85})));
    EXPECT_TRUE(SameDots(layers[1], Row({0, 170, 255})));
    // Compares the header struct with the file's first 48 bytes, which only holds while PrnHeader
    // is laid out exactly as those bytes.
    EXPECT_EQ(0, std::memcmp(&m_file.GetHeader(), kTwoLayerFile.data(), 48));
}

struct SlotCase {
    const char* name;
    unsigned nWidth, nColorBit, nHeight, nColor;
    std::uint32_t nLineBytes;
    std::size_t nFileSize;
};

class PrnSlotSize : public PrnFormat, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(PrnSlotSize, WriterUsesWholeWordsPerSlotAndZeroPadding) {
    const SlotCase& c = GetParam();
    std::vector<cv::Mat> layers;
    for (unsigned k = 0; k < c.nColor; ++k)
        layers.push_back(cv::Mat(int(c.nHeight), int(c.nWidth), CV_8UC1, cv::Scalar(255)));
    const std::string path = m_dir.File("out.prn");
    ASSERT_TRUE(m_file.Write(CString(path), c.nWidth, c.nHeight, c.nColor, c.nColorBit, 72, 72,
                             layers, false));
    const Bytes bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), c.nFileSize);
    EXPECT_EQ(m_file.GetHeader().nLineBytes, c.nLineBytes);
    // Every slot: full-ink codes for nWidth dots, then zero bits up to the slot's end.
    const std::size_t nDataBits = std::size_t{c.nWidth} * c.nColorBit;
    for (std::size_t nSlot = 0; nSlot < std::size_t{c.nHeight} * c.nColor; ++nSlot)
        for (std::size_t i = 0; i < c.nLineBytes; ++i) {
            // The number of data bits that fall in byte i: 8 for a full byte, fewer for the last
            // data byte, and 0 past the data. Full-ink bits sit at the high end, so (0xFF00 >> n)
            // & 0xFF gives the byte; for example, n = 2 gives 0xC0.
            const std::size_t nBitsHere =
                nDataBits > i * 8 ? std::min<std::size_t>(8, nDataBits - i * 8) : 0;
            const auto expected = static_cast<std::uint8_t>((0xFF00 >> nBitsHere) & 0xFF);
            ASSERT_EQ(bytes[48 + nSlot * c.nLineBytes + i], expected)
                << "slot " << nSlot << " byte " << i;
        }
}

// Slot sizes round the data up to whole 4-byte words. Width 10 at 1 bit needs 2 bytes, so the slot
// is 4, and 2 lines × 4 layers × 4 + 48 = 80. Width 33 at 1 bit needs 5 bytes, so the slot is 8,
// and 48 + 8 = 56.
INSTANTIATE_TEST_SUITE_P(FormatExamples, PrnSlotSize,
                         ::testing::Values(SlotCase{"Width10At1Bit", 10, 1, 2, 4, 4, 80},
                                           SlotCase{"Width33At1Bit", 33, 1, 1, 1, 8, 56},
                                           SlotCase{"Width32At1Bit", 32, 1, 1, 1, 4, 52},
                                           SlotCase{"Width5At8Bits", 5, 8, 1, 1, 8, 56},
                                           SlotCase{"Width3At4Bits", 3, 4, 1, 1, 4, 52}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DecodeCase {
    const char* name;
    unsigned nColorBit, nWidth;
    Bytes slot;
    std::vector<std::uint8_t> dots;
};

class PrnDecodeExample : public PrnFormat, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(PrnDecodeExample, ReadsTheDotValuesTheFormatNames) {
    const DecodeCase& c = GetParam();
    // Builds one line of one layer whose slot is exactly the case's bytes, so any padding in those
    // bytes ends up inside the file.
    const PrnHeader header = MakeHeader(c.nWidth, 1, 1, c.nColorBit, std::uint32_t(c.slot.size()));
    const std::vector<cv::Mat> layers = ReadFile(FileBytes(header, c.slot));
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_TRUE(SameDots(layers[0], cv::Mat(c.dots, true).reshape(1, 1)));
}

// The expected dots show how codes scale for each depth: 2-bit code 1 becomes 85, 4-bit code 0xA
// becomes 160, and 1-bit code 1 becomes 255. Dots are taken from the high bits of each byte first.
INSTANTIATE_TEST_SUITE_P(
    FormatExamples, PrnDecodeExample,
    ::testing::Values(
        DecodeCase{"TwoBits0x1B", 2, 4, {0x1B, 0, 0, 0}, {0, 85, 170, 255}},
        DecodeCase{"OneBit0xA0Width3", 1, 3, {0xA0, 0, 0, 0}, {255, 0, 255}},
        DecodeCase{"FourBits0xA3_0x50", 4, 3, {0xA3, 0x50, 0, 0}, {160, 48, 80}},
        // Padding and the unused low bits never reach the layer.
        DecodeCase{"OneBitIgnoresLowBitsAndPadding", 1, 3, {0xBF, 0xFF, 0xFF, 0xFF}, {255, 0, 255}},
        DecodeCase{"EightBitsWidth5", 8, 5, {1, 2, 3, 4, 5, 9, 9, 9}, {1, 2, 3, 4, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrnFormat, ThreeLayersInterleaveLineByLine) {
    std::vector<cv::Mat> layers;
    for (int k = 0; k < 3; ++k) // layer k, line y: every dot k * 10 + y
        layers.push_back((cv::Mat_<std::uint8_t>(2, 4) << 10 * k, 10 * k, 10 * k, 10 * k,
                          10 * k + 1, 10 * k + 1, 10 * k + 1, 10 * k + 1));
    const std::string path = m_dir.File("out.prn");
    ASSERT_TRUE(m_file.Write(CString(path), 4, 2, 3, 8, 72, 72, layers, false));
    const Bytes bytes = ReadBytes(path);
    // Four 8-bit dots fill 4 bytes, which is already a whole word, so six 4-byte slots (2 lines ×
    // 3 layers) follow the header.
    ASSERT_EQ(bytes.size(), 48u + 6 * 4);
    // The slot index is line × 3 + layer, so slots 1 and 3 show that layers vary faster than
    // lines.
    EXPECT_EQ(bytes[48 + 1 * 4], 10); // second slot: line 0 of layer 1
    EXPECT_EQ(bytes[48 + 3 * 4], 1);  // fourth slot: line 1 of layer 0
}

} // namespace
