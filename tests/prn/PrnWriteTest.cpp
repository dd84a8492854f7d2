// Writing: refusals that touch nothing, inversion, the caller's layers, images that share memory.
#include "PrnTestSupport.h"

#include "platform/CFileException.h"
#include "prn/CPrnFile.h"
#include "prn/PrnMessages.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class PrnWrite : public ::testing::Test {
protected:
    // The single output file each test writes, inside the scratch folder.
    std::string Path() const { return m_dir.File("out.prn"); }

    ScratchDir m_dir;
    MessageRecorder m_messages;
    CPrnFile m_file;
};

// nCount layers of random dots; other types than 8-bit single-channel for the refusals.
std::vector<cv::Mat> Layers(int nCount, int nRows = 2, int nCols = 10, int nType = CV_8UC1) {
    std::vector<cv::Mat> layers;
    for (int k = 0; k < nCount; ++k) {
        cv::Mat layer(nRows, nCols, nType);
        // Seeded with the layer index, so layer k has the same dots in every call and the layers
        // differ from each other.
        cv::RNG(unsigned(k)).fill(layer, cv::RNG::UNIFORM, 0, 256);
        layers.push_back(layer);
    }
    return layers;
}

struct WriteRefusal {
    const char* name;
    unsigned nWidth, nHeight, nColor, nColorBit;
    int nLayers;     // layers of 2 x 10 dots given
    int nType;       // their type
    int nEmptyLayer; // index of a layer replaced by an empty image, or -1
    bool bEmptyPath;
    // Exactly one message is expected for every case.
    const char* pszText;
};

// Cases that combine a count mismatch, or no layers, with an empty path show that those checks
// come before the path. 65536 × 65536 one-byte dots make a 2^32-byte raster, which is already too
// large. Depth 3, which the reader turns into all-zero layers, is refused here.
const WriteRefusal kWriteRefusals[] = {
    {"CountMismatch", 10, 2, 3, 1, 2, CV_8UC1, -1, false, PrnMessage::kLayerCountMismatch},
    {"CountMismatchBeforeEmptyPath", 10, 2, 3, 1, 2, CV_8UC1, -1, true,
     PrnMessage::kLayerCountMismatch},
    {"NoLayers", 10, 2, 0, 1, 0, CV_8UC1, -1, true, PrnMessage::kNoLayers},
    {"EmptyPath", 10, 2, 2, 1, 2, CV_8UC1, -1, true, PrnMessage::kEmptyPath},
    {"ThreeBitsPerDot", 10, 2, 2, 3, 2, CV_8UC1, -1, false, PrnMessage::kBadColorBit},
    {"ZeroBitsPerDot", 10, 2, 2, 0, 2, CV_8UC1, -1, false, PrnMessage::kBadColorBit},
    {"NineLayers", 10, 2, 9, 8, 9, CV_8UC1, -1, false, PrnMessage::kTooManyLayers},
    {"FileOfFourGibibytes", 65536, 65536, 1, 8, 1, CV_8UC1, -1, false, PrnMessage::kFileTooLarge},
    {"RasterSizeBeyond64Bits", 0xFFFFFFFF, 0xFFFFFFFF, 8, 8, 8, CV_8UC1, -1, false,
     PrnMessage::kFileTooLarge},
    {"SixteenBitLayer", 10, 2, 2, 8, 2, CV_16UC1, -1, false, PrnMessage::kBadLayer},
    {"ThreeChannelLayer", 10, 2, 1, 8, 1, CV_8UC3, -1, false, PrnMessage::kBadLayer},
    {"LayerWithTooFewRows", 10, 3, 2, 8, 2, CV_8UC1, -1, false, PrnMessage::kBadLayer},
    {"LayerWithTooFewColumns", 11, 2, 2, 8, 2, CV_8UC1, -1, false, PrnMessage::kBadLayer},
    {"EmptyLayer", 10, 2, 2, 8, 2, CV_8UC1, 1, false, PrnMessage::kBadLayer},
};

class PrnWriteRefusal : public PrnWrite, public ::testing::WithParamInterface<WriteRefusal> {};

TEST_P(PrnWriteRefusal, ShowsItsMessageAndTouchesNeitherLayersNorFile) {
    const WriteRefusal& r = GetParam();
    // A file already at the path must keep its three bytes, so a refusal neither truncates nor
    // rewrites it.
    const Bytes before = {1, 2, 3};
    WriteBytes(Path(), before);
    std::vector<cv::Mat> layers = Layers(r.nLayers, 2, 10, r.nType);
    if (r.nEmptyLayer >= 0) layers[std::size_t(r.nEmptyLayer)] = cv::Mat();
    // Clones are kept for comparison, because a write that went ahead would turn the layers into
    // codes.
    std::vector<cv::Mat> copies;
    for (const cv::Mat& layer : layers)
        copies.push_back(layer.clone());
    const PrnHeader headerBefore = m_file.GetHeader();

    EXPECT_FALSE(m_file.Write(CString(r.bEmptyPath ? std::string() : Path()), r.nWidth, r.nHeight,
                              r.nColor, r.nColorBit, 600, 600, layers, false));
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{r.pszText});
    ASSERT_EQ(layers.size(), copies.size());
    for (std::size_t k = 0; k < layers.size(); ++k)
        EXPECT_TRUE(SameDots(layers[k], copies[k])) << "layer " << k;
    EXPECT_EQ(ReadBytes(Path()), before);
    EXPECT_EQ(0, std::memcmp(&m_file.GetHeader(), &headerBefore, sizeof headerBefore));
}

INSTANTIATE_TEST_SUITE_P(Refusals, PrnWriteRefusal, ::testing::ValuesIn(kWriteRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrnWrite, FileThatCannotBeCreatedThrowsAndLeavesLayers) {
    std::vector<cv::Mat> layers = Layers(1);
    const cv::Mat before = layers[0].clone();
    // The missing folder makes creation fail with CFileException instead of a message. The layer
    // is unchanged afterwards, so it was not turned into codes before the failure.
    EXPECT_THROW(m_file.Write(CString(m_dir.File("no/such/folder/out.prn")), 10, 2, 1, 1, 72, 72,
                              layers, false),
                 CFileException);
    EXPECT_TRUE(SameDots(layers[0], before));
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(PrnWrite, InvertAtEightBitsStoresAndWritesTheComplement) {
    std::vector<cv::Mat> layers = {(cv::Mat_<std::uint8_t>(1, 4) << 0, 1, 128, 255)};
    ASSERT_TRUE(m_file.Write(CString(Path()), 4, 1, 1, 8, 72, 72, layers, true));
    const Bytes bytes = ReadBytes(Path());
    // At 8 bits the code is the dot itself, and inversion is 255 minus it: 0, 1, 128, 255 become
    // 255, 254, 127, 0, both in the file and in the caller's layer.
    EXPECT_EQ(Bytes(bytes.begin() + 48, bytes.end()), (Bytes{255, 254, 127, 0}));
    EXPECT_TRUE(SameDots(layers[0], (cv::Mat_<std::uint8_t>(1, 4) << 255, 254, 127, 0)));
}

TEST_F(PrnWrite, InvertAtOneAndTwoBitsWritesTheOppositeCodes) {
    std::vector<cv::Mat> one = {(cv::Mat_<std::uint8_t>(1, 2) << 0, 255)};
    // Codes are packed from the most significant bit first.
    ASSERT_TRUE(m_file.Write(CString(Path()), 2, 1, 1, 1, 72, 72, one, true));
    EXPECT_EQ(ReadBytes(Path())[48], 0x80); // codes 1, 0
    std::vector<cv::Mat> two = {(cv::Mat_<std::uint8_t>(1, 4) << 0, 85, 170, 255)};
    // The 2-bit codes 3, 2, 1, 0 pack as 11 10 01 00, which is 0xE4.
    ASSERT_TRUE(m_file.Write(CString(Path()), 4, 1, 1, 2, 72, 72, two, true));
    EXPECT_EQ(ReadBytes(Path())[48], 0xE4); // codes 3, 2, 1, 0
}

TEST_F(PrnWrite, CodesAreStoredInTheCallersLayersAndSharedHeaders) {
    cv::Mat layer = (cv::Mat_<std::uint8_t>(1, 5) << 0, 42, 43, 200, 255);
    cv::Mat sharing = layer; // another header on the same memory sees the codes too
    std::vector<cv::Mat> layers = {layer};
    // At 2 bits the levels are 0, 85, 170 and 255. 42 and 43 fall on either side of 42.5, giving
    // codes 0 and 1, and 200 is nearest 170, code 2.
    ASSERT_TRUE(m_file.Write(CString(Path()), 5, 1, 1, 2, 72, 72, layers, false));
    EXPECT_TRUE(SameDots(sharing, (cv::Mat_<std::uint8_t>(1, 5) << 0, 0, 1, 2, 3)));
}

TEST_F(PrnWrite, LayerCutFromABiggerImageWritesOnlyItsOwnDots) {
    cv::Mat big(6, 40, CV_8UC1, cv::Scalar(255));
    // A 17 × 3 view starting at column 3, row 2 of a 255-filled image. It is zeroed except for its
    // last dot in the middle line.
    cv::Mat area = big(cv::Rect(3, 2, 17, 3));
    area.setTo(0);
    area.at<std::uint8_t>(1, 16) = 255;
    std::vector<cv::Mat> layers = {area};
    ASSERT_TRUE(m_file.Write(CString(Path()), 17, 3, 1, 1, 72, 72, layers, false));
    const Bytes bytes = ReadBytes(Path());
    ASSERT_EQ(bytes.size(), 48u + 3 * 4);
    EXPECT_EQ(Bytes(bytes.begin() + 48, bytes.end()),
              (Bytes{0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0}));
    // Around the area the bigger image is untouched.
    EXPECT_EQ(cv::countNonZero(big) - cv::countNonZero(area), 6 * 40 - 17 * 3);
}

TEST_F(PrnWrite, LargerLayersWriteTheirTopLeftArea) {
    std::vector<cv::Mat> layers = {(cv::Mat_<std::uint8_t>(2, 3) << 1, 2, 3, 4, 5, 6)};
    ASSERT_TRUE(m_file.Write(CString(Path()), 2, 1, 1, 8, 72, 72, layers, false));
    const Bytes bytes = ReadBytes(Path());
    // Width 2 and height 1 take dots 1 and 2 of the first line, padded to the (16 + 31) / 32 × 4 =
    // 4 bytes; the dots beyond them are not written.
    EXPECT_EQ(Bytes(bytes.begin() + 48, bytes.end()), (Bytes{1, 2, 0, 0}));
    EXPECT_TRUE(SameDots(layers[0], (cv::Mat_<std::uint8_t>(2, 3) << 1, 2, 3, 4, 5, 6)));
}

TEST_F(PrnWrite, TheSameImageTwiceIsConvertedOnceAndWrittenFromItsOwnDots) {
    cv::Mat layer = (cv::Mat_<std::uint8_t>(1, 4) << 0, 255, 255, 0);
    std::vector<cv::Mat> layers = {layer, layer};
    ASSERT_TRUE(m_file.Write(CString(Path()), 4, 1, 2, 1, 72, 72, layers, false));
    const Bytes bytes = ReadBytes(Path());
    // 0, 255, 255, 0 at 1 bit are codes 0, 1, 1, 0, packed as 0x60 in both slots. Converting the
    // image again would turn each 1 into code 0, so a second 0x60 shows the shared image was
    // converted once.
    EXPECT_EQ(Bytes(bytes.begin() + 48, bytes.end()), (Bytes{0x60, 0, 0, 0, 0x60, 0, 0, 0}));
    EXPECT_TRUE(SameDots(layer, (cv::Mat_<std::uint8_t>(1, 4) << 0, 1, 1, 0)));
}

TEST_F(PrnWrite, OverlappingAreasOfOneImageAreWrittenFromTheOriginalDots) {
    cv::Mat image = (cv::Mat_<std::uint8_t>(3, 2) << 255, 0, 0, 255, 255, 255);
    // The two layers share row 1 of the image.
    std::vector<cv::Mat> layers = {image.rowRange(0, 2), image.rowRange(1, 3)};
    ASSERT_TRUE(m_file.Write(CString(Path()), 2, 2, 2, 1, 72, 72, layers, true));
    const Bytes bytes = ReadBytes(Path());
    // Inverted codes of rows 0, 1 (layer 0) and 1, 2 (layer 1), interleaved line by line.
    EXPECT_EQ(Bytes(bytes.begin() + 48, bytes.end()),
              (Bytes{0x40, 0, 0, 0, 0x80, 0, 0, 0, 0x80, 0, 0, 0, 0x00, 0, 0, 0}));
    // Row 1, originally 0 then 255, ends as 255, 0: it was complemented once even though both
    // layers contain it.
    EXPECT_TRUE(SameDots(image, (cv::Mat_<std::uint8_t>(3, 2) << 0, 255, 255, 0, 0, 0)));
}

TEST_F(PrnWrite, ReservedFieldsAreZeroAfterReadingAFileThatHadThem) {
    PrnHeader header = MakeHeader(1, 1, 1, 8, 4);
    header.nReserved1 = 0xDEADBEEF;
    header.nReserved2[0] = 1;
    WriteBytes(Path(), FileBytes(header, {7, 0, 0, 0}));
    int nColor, nColorBit, nDpiX, nDpiY;
    std::vector<cv::Mat> layers;
    ASSERT_TRUE(m_file.Read(CString(Path()), nColor, nColorBit, nDpiX, nDpiY, layers));
    // The dpi of 600 and 300 again match MakeHeader's, so only the reserved fields could make the
    // bytes differ.
    ASSERT_TRUE(m_file.Write(CString(Path()), 1, 1, 1, 8, 600, 300, layers, false));
    EXPECT_EQ(ReadBytes(Path()), FileBytes(MakeHeader(1, 1, 1, 8, 4), {7, 0, 0, 0}));
    // The stored header also drops the reserved value read earlier.
    EXPECT_EQ(m_file.GetHeader().nReserved1, 0u);
}

TEST_F(PrnWrite, EmptyRasterWritesTheHeaderOnly) {
    std::vector<cv::Mat> layers = {cv::Mat()};
    // Width and height 0 need 0-byte slots, and one empty layer is accepted for them, so the file
    // is the bare header.
    ASSERT_TRUE(m_file.Write(CString(Path()), 0, 0, 1, 4, 600, 300, layers, false));
    EXPECT_EQ(ReadBytes(Path()), FileBytes(MakeHeader(0, 0, 1, 4, 0)));
}

} // namespace
