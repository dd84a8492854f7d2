// Reading: what a good file yields, and every refusal with its message and nothing changed.
#include "PrnTestSupport.h"

#include "platform/CFileException.h"
#include "prn/CPrnFile.h"
#include "prn/PrnBandReader.h"
#include "prn/PrnHeaderCheck.h"
#include "prn/PrnMessages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

// A reader with out-values and a stack the caller already holds, to see what Read changes.
class PrnRead : public ::testing::Test {
protected:
    // Hands the fixture's out-values and m_layers to the reader by reference, so each test can see
    // afterwards exactly what one call replaced.
    bool Read(const std::string& path) {
        return m_file.Read(CString(path), m_nColor, m_nColorBit, m_nDpiX, m_nDpiY, m_layers);
    }
    // Every call writes the same in.prn and truncates whatever an earlier call left there, so one
    // test can read several files in turn with one CPrnFile and one stack.
    bool ReadBytesAsFile(const Bytes& bytes) {
        const std::string path = m_dir.File("in.prn");
        WriteBytes(path, bytes);
        return Read(path);
    }
    // Describes what a refused read must leave behind: the very same sentinel layers, the four
    // out-values still at their distinct starting numbers, and a header equal byte for byte to
    // that of a freshly constructed CPrnFile. The header part holds only while m_file has not yet
    // read a file successfully in the test, so tests that also accept a file try the refusal
    // first.
    void ExpectCallerUntouched() {
        EXPECT_TRUE(IsUntouchedSentinel(m_layers, m_sentinel));
        EXPECT_EQ(m_nColor, -1);
        EXPECT_EQ(m_nColorBit, -2);
        EXPECT_EQ(m_nDpiX, -3);
        EXPECT_EQ(m_nDpiY, -4);
        const PrnHeader fresh = CPrnFile().GetHeader();
        EXPECT_EQ(0, std::memcmp(&m_file.GetHeader(), &fresh, sizeof fresh));
    }

    ScratchDir m_dir;
    // Collects the messages shown while the fixture lives, read back through Texts().
    MessageRecorder m_messages;
    CPrnFile m_file;
    // Declared before m_layers, so it is built first. m_layers then copies its Mat headers, and
    // both share the same pixel memory, which lets IsUntouchedSentinel recognise a replaced layer
    // by its data pointer.
    std::vector<cv::Mat> m_sentinel = SentinelStack();
    std::vector<cv::Mat> m_layers = m_sentinel;
    // Four different numbers, so a missed or swapped assignment shows in the equality checks.
    int m_nColor = -1, m_nColorBit = -2, m_nDpiX = -3, m_nDpiY = -4;
};

TEST_F(PrnRead, GoodFileReplacesStackOutValuesAndHeader) {
    PrnHeader header = MakeHeader(3, 2, 2, 8, 4);
    header.nMagic = 0x1234; // not examined
    // Non-zero reserved fields are kept as read, because the memcmp below compares the whole
    // stored header with this one.
    header.nReserved1 = 77;
    header.nReserved2[2] = 99;
    ASSERT_TRUE(
        ReadBytesAsFile(FileBytes(header, {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0})));
    EXPECT_EQ(m_nColor, 2);
    EXPECT_EQ(m_nColorBit, 8);
    EXPECT_EQ(m_nDpiX, 600);
    EXPECT_EQ(m_nDpiY, 300);
    ASSERT_EQ(m_layers.size(), 2u);
    EXPECT_TRUE(SameDots(m_layers[0], (cv::Mat_<std::uint8_t>(2, 3) << 1, 2, 3, 7, 8, 9)));
    EXPECT_TRUE(SameDots(m_layers[1], (cv::Mat_<std::uint8_t>(2, 3) << 4, 5, 6, 10, 11, 12)));
    // The two layers must own separate buffers, not views of one shared image.
    EXPECT_NE(m_layers[0].data, m_layers[1].data);
    EXPECT_EQ(0, std::memcmp(&m_file.GetHeader(), &header, sizeof header));
    EXPECT_TRUE(m_messages.Texts().empty());
    // The old stack's images are not written into.
    EXPECT_EQ(cv::countNonZero(m_sentinel[0] != 7), 0);
}

// No layers need no raster: 16 bytes a slot times 100 lines times 0 layers is 0 bytes. A bare
// 48-byte header is therefore enough, and the stack ends empty instead of keeping the sentinel
// layers.
TEST_F(PrnRead, ZeroLayersEmptyTheStack) {
    ASSERT_TRUE(ReadBytesAsFile(FileBytes(MakeHeader(100, 100, 0, 1, 16))));
    EXPECT_TRUE(m_layers.empty());
    EXPECT_EQ(m_nColor, 0);
    EXPECT_EQ(m_nColorBit, 1);
}

// The 16 raster bytes (4 a slot, 2 lines, 2 layers) are supplied and are all 0xFF. Depth 3 still
// yields every dot as 0, and the layers keep the header's 8 by 2 size.
TEST_F(PrnRead, UnsupportedDepthGivesAllZeroLayers) {
    const PrnHeader header = MakeHeader(8, 2, 2, 3, 4);
    ASSERT_TRUE(ReadBytesAsFile(FileBytes(header, Bytes(16, 0xFF))));
    ASSERT_EQ(m_layers.size(), 2u);
    for (const cv::Mat& layer : m_layers) {
        EXPECT_EQ(layer.size(), cv::Size(8, 2));
        EXPECT_EQ(cv::countNonZero(layer), 0);
    }
    EXPECT_EQ(m_nColorBit, 3);
}

TEST_F(PrnRead, LongerSlotsAreSkippedAndShortSlotsLeaveZeros) {
    // 8-bit, 4 dots: a 6-byte slot (2 padding bytes) and, separately, a 2-byte slot.
    ASSERT_TRUE(ReadBytesAsFile(
        FileBytes(MakeHeader(4, 2, 1, 8, 6), {1, 2, 3, 4, 99, 99, 5, 6, 7, 8, 99, 99})));
    EXPECT_TRUE(SameDots(m_layers[0], (cv::Mat_<std::uint8_t>(2, 4) << 1, 2, 3, 4, 5, 6, 7, 8)));
    ASSERT_TRUE(ReadBytesAsFile(FileBytes(MakeHeader(4, 2, 1, 8, 2), {1, 2, 5, 6})));
    // Dots 2 and 3 of each line lie past a 2-byte slot and read as 0. The slot is shorter than the
    // 4 bytes the width needs, yet it is accepted.
    EXPECT_TRUE(SameDots(m_layers[0], (cv::Mat_<std::uint8_t>(2, 4) << 1, 2, 0, 0, 5, 6, 0, 0)));
}

// The raster needs 4 bytes (one 4-byte slot, one line, one layer); the 3 bytes after them are
// ignored rather than refused.
TEST_F(PrnRead, FileLongerThanItsRasterIsRead) {
    ASSERT_TRUE(ReadBytesAsFile(FileBytes(MakeHeader(1, 1, 1, 8, 4), {42, 0, 0, 0, 1, 2, 3})));
    EXPECT_EQ(m_layers[0].at<std::uint8_t>(0, 0), 42);
}

TEST_F(PrnRead, HeaderAtTheDotBoundIsAccepted) {
    // No raster at all: the slack alone, 16 Mi dots of all-zero layers.
    const auto nSide = static_cast<std::uint32_t>(1u << 12);
    ASSERT_TRUE(ReadBytesAsFile(FileBytes(MakeHeader(nSide, nSide, 1, 1, 0))));
    EXPECT_EQ(m_layers[0].size(), cv::Size(4096, 4096));
    EXPECT_EQ(cv::countNonZero(m_layers[0]), 0);
}

TEST_F(PrnRead, ManyBandsAcrossCoresDecodeEveryLine) {
    // Big enough to be read in several bands and split across threads: each line holds its index.
    const std::uint32_t nWidth = 3000, nHeight = 3000; // two bands
    // One byte a dot at 8 bits, with nLineBytes equal to the width, so the raster is 9,000,000
    // bytes with no padding.
    Bytes raster(std::size_t{nWidth} * nHeight);
    for (std::uint32_t y = 0; y < nHeight; ++y)
        std::fill_n(raster.begin() + std::ptrdiff_t{y} * nWidth, nWidth,
                    static_cast<std::uint8_t>(y * 7));
    ASSERT_TRUE(ReadBytesAsFile(FileBytes(MakeHeader(nWidth, nHeight, 1, 8, nWidth), raster)));
    // Streaming y names the first wrong line, and ASSERT stops there instead of reporting
    // thousands of failures.
    for (std::uint32_t y = 0; y < nHeight; ++y)
        ASSERT_EQ(cv::countNonZero(m_layers[0].row(int(y)) != static_cast<std::uint8_t>(y * 7)), 0)
            << y;
}

// Describes one refused read: how its path is made and the single message expected, or none. name
// becomes the test name through the instantiation's generator lambda.
struct Refusal {
    const char* name;
    Bytes file;          // written as the file, unless pszPath is given
    const char* pszPath; // nullptr: the written file; "" or a name: used as it is
    const char* pszText; // nullptr: refused without a message
};

// Takes its argument by value, so kGood stays whole for the other cases. nDrop must not exceed the
// size.
Bytes Truncated(Bytes bytes, std::size_t nDrop) {
    bytes.resize(bytes.size() - nDrop);
    return bytes;
}

class PrnReadRefusal : public PrnRead, public ::testing::WithParamInterface<Refusal> {};

// A missing file comes from a name never written in the scratch folder, and the empty path from an
// empty pszPath. Every other case writes r.file as in.prn.
TEST_P(PrnReadRefusal, ShowsItsMessageAndChangesNothing) {
    const Refusal& r = GetParam();
    std::string path = m_dir.File("in.prn");
    if (r.pszPath)
        path = *r.pszPath ? m_dir.File(r.pszPath) : std::string();
    else
        WriteBytes(path, r.file);
    EXPECT_FALSE(Read(path));
    // A refusal shows exactly one message, its own text; the NineLayers cases show none at all.
    if (r.pszText)
        EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{r.pszText});
    else
        EXPECT_TRUE(m_messages.Texts().empty());
    ExpectCallerUntouched();

    // The band reader gives the same verdict and text.
    PrnBandReader reader;
    EXPECT_FALSE(reader.Open(CString(path)));
    EXPECT_TRUE(reader.Failed());
    // For the cases without text both pointers are null, which EXPECT_STREQ treats as equal; an
    // empty string would not match null.
    EXPECT_STREQ(reader.GetRefusal(), r.pszText);
}

// 10 dots at 1 bit fit a 4-byte slot. 4 bytes times 2 lines times 4 layers make a 32-byte raster
// and an 80-byte file, so dropping one byte leaves the raster one byte short.
const Bytes kGood = FileBytes(MakeHeader(10, 2, 4, 1, 4), Bytes(32, 0x5A));

// Worked numbers for the cases below. 47 bytes cannot hold the 48-byte header. 0xFFFFFFFF-byte
// slots over 0xFFFFFFFF lines and 8 layers pass 2^64 and count as too short. Nine layers are
// refused silently even when their 36 raster bytes are missing. 0x80000000 is one past the largest
// int32. 100000 squared times 8 layers, with no raster, is far past 16 Mi dots. 16 Mi + 9 dots at
// 1 bit against one raster byte is one past 8 + 16 Mi. 0x7FFFFFFF squared times 8 overflows 64
// bits.
INSTANTIATE_TEST_SUITE_P(
    Refusals, PrnReadRefusal,
    ::testing::Values(
        Refusal{"EmptyPath", {}, "", PrnMessage::kEmptyPath},
        Refusal{"MissingFile", {}, "missing.prn", PrnMessage::kFileNotFound},
        Refusal{"EmptyFile", {}, nullptr, PrnMessage::kFileTooShort},
        Refusal{"ShorterThanHeader", Bytes(47, 0), nullptr, PrnMessage::kFileTooShort},
        Refusal{"RasterOneByteShort", Truncated(kGood, 1), nullptr, PrnMessage::kFileTooShort},
        Refusal{"RasterSizeOverflows64Bits", FileBytes(MakeHeader(1, 0xFFFFFFFF, 8, 8, 0xFFFFFFFF)),
                nullptr, PrnMessage::kFileTooShort},
        Refusal{"NineLayers", FileBytes(MakeHeader(1, 1, 9, 8, 0)), nullptr, nullptr},
        Refusal{"NineLayersInAShortFile", FileBytes(MakeHeader(1, 1, 9, 8, 4)), nullptr, nullptr},
        Refusal{"WidthBeyondInt32", FileBytes(MakeHeader(0x80000000u, 1, 1, 1, 0)), nullptr,
                PrnMessage::kLayersTooLarge},
        Refusal{"HeightBeyondInt32", FileBytes(MakeHeader(1, 0x80000000u, 1, 1, 0)), nullptr,
                PrnMessage::kLayersTooLarge},
        Refusal{"HugeLayersFromNoRaster", FileBytes(MakeHeader(100000, 100000, 8, 1, 0)), nullptr,
                PrnMessage::kHeaderImplausible},
        Refusal{"OneDotBeyondTheBound", FileBytes(MakeHeader((16u << 20) + 9, 1, 1, 1, 1), {0xFF}),
                nullptr, PrnMessage::kHeaderImplausible},
        Refusal{"DotCountOverflows64Bits", FileBytes(MakeHeader(0x7FFFFFFF, 0x7FFFFFFF, 8, 1, 0)),
                nullptr, PrnMessage::kHeaderImplausible}),
    [](const auto& info) { return std::string(info.param.name); });

// The path here is the scratch folder itself, which exists yet is no regular file.
TEST_F(PrnRead, FolderIsNotAFile) {
    EXPECT_FALSE(Read(m_dir.File("")));
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{PrnMessage::kNotRegularFile});
    ExpectCallerUntouched();
}

TEST_F(PrnRead, FileOfFourGibibytesIsRefusedAndOneByteLessIsNot) {
    const std::string path = m_dir.File("sparse.prn");
    // The header declares zero layers, so the raster is 0 bytes and only the file's length can
    // decide.
    WriteBytes(path, FileBytes(MakeHeader(1, 1, 0, 8, 4)));
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // ftruncate extends the file with zeros to 2^32 = 4,294,967,296 bytes; where sparse files are
    // supported, this allocates no blocks. Where the call fails, the test is skipped rather than
    // failed.
    const bool bSparse = ::ftruncate(fd, 0x100000000LL) == 0;
    ::close(fd);
    if (!bSparse) GTEST_SKIP() << "no sparse files here";
    // Exactly 4 GiB is already too large.
    EXPECT_FALSE(Read(path));
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{PrnMessage::kFileTooLarge});
    ExpectCallerUntouched();

    // One byte less, 0xFFFFFFFF bytes, is accepted, so it is the largest length the reader takes.
    ASSERT_EQ(::truncate(path.c_str(), 0xFFFFFFFFLL), 0);
    EXPECT_TRUE(Read(path)); // zero layers: only the header is looked at
    EXPECT_TRUE(m_layers.empty());
}

TEST(PrnHeaderCheck, BoundIsEightDotsPerRasterByteAndSixteenMebiDots) {
    PrnHeader header = MakeHeader(0, 1, 1, 1, 1000);
    // With 1 line and 1 layer, 1000 raster bytes allow 8 × 1000 + 16,777,216 = 16,785,216 dots at
    // 1 bit. The width alone is the dot count, and the file length 48 + 1000 covers the raster
    // exactly.
    header.nWidth = 8 * 1000 + (16u << 20);
    EXPECT_EQ(CheckPrnHeader(header, 48 + 1000), PrnHeaderVerdict::kValid);
    header.nWidth += 1;
    EXPECT_EQ(CheckPrnHeader(header, 48 + 1000), PrnHeaderVerdict::kImplausible);
}

// The dot bound at each depth: 8 / nColorBit dots a raster byte (8 at depths the format does not
// know) plus the slack. The bound itself passes and one dot beyond it does not.
struct DotBound {
    const char* name;
    std::uint32_t nColorBit;
    // Dots a raster byte may hold at this depth. The instantiation gives 8 for 3 and 16 bits, the
    // same as for 1 bit.
    std::uint64_t nDotsPerByte;
};

class PrnDotBound : public ::testing::TestWithParam<DotBound> {};

TEST_P(PrnDotBound, HoldsAtTheBoundAndRefusesOneDotMore) {
    const DotBound& b = GetParam();
    const std::uint32_t nLineBytes = 1000;
    // Width starts at 0 and is set below. 3 lines, 2 layers and 1000-byte slots give 6000 raster
    // bytes, which the file length 48 + nRaster holds exactly.
    PrnHeader header = MakeHeader(0, 3, 2, b.nColorBit, nLineBytes);
    const std::uint64_t nRaster = std::uint64_t{nLineBytes} * 3 * 2;
    // At 1 bit the bound is 8 × 6000 + 16,777,216 = 16,825,216 dots. Divided over six lines that
    // is 2,804,202 dots a line, 16,825,212 in all. One more dot a line gives 16,825,218, past the
    // bound.
    const std::uint64_t nMaxDots = b.nDotsPerByte * nRaster + kPrnSlackDots;
    // Six lines of nWidth dots: the largest width within the bound, and one more dot past it.
    header.nWidth = static_cast<std::uint32_t>(nMaxDots / 6);
    EXPECT_EQ(CheckPrnHeader(header, 48 + nRaster), PrnHeaderVerdict::kValid);
    header.nWidth += 1;
    EXPECT_EQ(CheckPrnHeader(header, 48 + nRaster), PrnHeaderVerdict::kImplausible);

    // A single line, so that one dot is the step: exactly at the bound, and one over.
    header = MakeHeader(0, 1, 1, b.nColorBit, nLineBytes);
    // At 1 bit a width of 8000 + 16,777,216 = 16,785,216 is accepted and 16,785,217 is refused.
    header.nWidth = static_cast<std::uint32_t>(b.nDotsPerByte * nLineBytes + kPrnSlackDots);
    EXPECT_EQ(CheckPrnHeader(header, 48 + nLineBytes), PrnHeaderVerdict::kValid);
    header.nWidth += 1;
    EXPECT_EQ(CheckPrnHeader(header, 48 + nLineBytes), PrnHeaderVerdict::kImplausible);
}

TEST(PrnDotBoundAtDepths, EveryWellFormedFilePasses) {
    // Far beyond the slack, so that only the dots a byte decide: slots exactly full, and slots
    // with a partial last byte and padding, with the raster just under 4 GiB.
    const std::uint32_t nHeight = 100;
    for (const std::uint32_t nColorBit : {1u, 2u, 4u, 8u}) {
        // At 1 bit, 320,000,000 dots a line need 40,000,000 bytes. 100 lines make 4,000,000,000
        // raster bytes, under 2^32. 320,000,000 × 100 dots equal 8 × 4,000,000,000 exactly, so no
        // slack is used.
        const std::uint32_t nFullWidth = 40'000'000 * (8 / nColorBit);
        // One dot fewer still rounds up to the same 40,000,000-byte slot, leaving some bits of it
        // unused.
        for (const std::uint32_t nWidth : {nFullWidth, nFullWidth - 1}) {
            const std::uint32_t nLineBytes = StandardLineBytes(nWidth, nColorBit);
            const PrnHeader header = MakeHeader(nWidth, nHeight, 1, nColorBit, nLineBytes);
            EXPECT_EQ(CheckPrnHeader(header, 48 + std::uint64_t{nLineBytes} * nHeight),
                      PrnHeaderVerdict::kValid)
                << nColorBit << " bits, " << nWidth << " dots";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, PrnDotBound,
                         ::testing::Values(DotBound{"OneBit", 1, 8}, DotBound{"TwoBits", 2, 4},
                                           DotBound{"FourBits", 4, 2}, DotBound{"EightBits", 8, 1},
                                           DotBound{"ThreeBits", 3, 8},
                                           DotBound{"SixteenBits", 16, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// One 8-bit byte holds one dot, so 1 line and 1 layer allow 1 + 16,777,216 = 16,777,217 dots.
// 16,777,218 is refused although it is under the 8 + 16 Mi a 1-bit byte would allow.
TEST_F(PrnRead, EightBitFileOneDotBeyondItsBoundIsRefused) {
    // Within 8 dots a byte, beyond the one dot an 8-bit byte holds.
    EXPECT_FALSE(ReadBytesAsFile(FileBytes(MakeHeader((16u << 20) + 2, 1, 1, 8, 1), {0x7F})));
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{PrnMessage::kHeaderImplausible});
    ExpectCallerUntouched();
    // The same m_file then accepts the bound itself, and its single dot is the raster byte.
    EXPECT_TRUE(ReadBytesAsFile(FileBytes(MakeHeader((16u << 20) + 1, 1, 1, 8, 1), {0x7F})));
    EXPECT_EQ(m_layers[0].at<std::uint8_t>(0, 0), 0x7F);
}

} // namespace

namespace {

// One header and every finding the check reports for it, field by field in the reader's order.
struct FindingsCase {
    const char* name;
    PrnHeader header;
    // The whole file's length, header included, as the check receives it.
    std::uint64_t nFileLength;
    // Findings in the order the check reports them, compared one by one.
    std::vector<PrnHeaderFinding> expected;
};

// The argument order differs from MakeHeader's. Every other field, magic and dpi included, is
// zero, and the depth is 8 bits, so each raster byte is one dot.
PrnHeader FindingsHeader(std::uint32_t nColor, std::uint32_t nHeight, std::uint32_t nWidth,
                         std::uint32_t nLineBytes) {
    PrnHeader h{};
    h.nColor = nColor;
    h.nHeight = nHeight;
    h.nWidth = nWidth;
    h.nLineBytes = nLineBytes;
    h.nColorBit = 8;
    return h;
}

class PrnHeaderFindings : public testing::TestWithParam<FindingsCase> {};

TEST_P(PrnHeaderFindings, EveryFieldIsReportedWithWhatItHoldsAndWhatWasExpected) {
    const FindingsCase& c = GetParam();
    // Each finding carries its field, the value it holds, what was expected (absent when that
    // cannot be computed) and its verdict.
    const std::vector<PrnHeaderFinding> found = FindPrnHeaderFaults(c.header, c.nFileLength);
    ASSERT_EQ(found.size(), c.expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(found[i].field, c.expected[i].field);
        EXPECT_EQ(found[i].nValue, c.expected[i].nValue);
        EXPECT_EQ(found[i].nExpected, c.expected[i].nExpected);
        EXPECT_EQ(found[i].verdict, c.expected[i].verdict);
    }
    // The reader's verdict is that of the first finding.
    EXPECT_EQ(CheckPrnHeader(c.header, c.nFileLength),
              found.empty() ? PrnHeaderVerdict::kValid : found.front().verdict);
}

using F = PrnHeaderField;
using V = PrnHeaderVerdict;
// 2^31, one more than the largest int32 value.
constexpr std::uint32_t kBeyondSide = 0x80000000u;

// Nine layers end the check after the count, though both sides are too long. A 1-byte slot over
// 2^31 lines and one layer needs 2^31 raster bytes that a 48-byte file lacks, and both sides are
// still reported after it. 8 layers × 0x7FFFFFFF lines × 0xFFFFFFFF bytes pass 2^64, so no
// expected length is given. With no layers the sides are not checked. 1000 lines of 0x7FFFFFFF
// dots against 1000 raster bytes are far past 1000 + 16 Mi.
INSTANTIATE_TEST_SUITE_P(
    Headers, PrnHeaderFindings,
    testing::Values(
        FindingsCase{"Sound", FindingsHeader(1, 2, 3, 3), 48 + 6, {}},
        FindingsCase{"NineLayersStopTheCheck",
                     FindingsHeader(9, kBeyondSide, kBeyondSide, 0),
                     48,
                     {{F::kColor, 9, 8, V::kTooManyLayers}}},
        FindingsCase{"ShortFileWithBothSidesTooLong",
                     FindingsHeader(1, kBeyondSide, kBeyondSide, 1),
                     48,
                     {{F::kRaster, 48, 48 + std::uint64_t{kBeyondSide}, V::kFileTooShort},
                      {F::kWidth, kBeyondSide, kPrnMaxSide, V::kLayersTooLarge},
                      {F::kHeight, kBeyondSide, kPrnMaxSide, V::kLayersTooLarge}}},
        FindingsCase{"DeclaredLengthBeyond64Bits",
                     FindingsHeader(8, 0x7FFFFFFFu, 1, 0xFFFFFFFFu),
                     48,
                     {{F::kRaster, 48, std::nullopt, V::kFileTooShort}}},
        FindingsCase{
            "NoLayersSkipTheSides", FindingsHeader(0, kBeyondSide, kBeyondSide, 1), 48, {}},
        FindingsCase{"TooManyDotsForTheRaster",
                     FindingsHeader(1, 1000, 0x7FFFFFFFu, 1),
                     48 + 1000,
                     {{F::kDots, std::uint64_t{1000} * 0x7FFFFFFFu, 1 * 1000 + kPrnSlackDots,
                       V::kImplausible}}}),
    [](const testing::TestParamInfo<FindingsCase>& info) { return info.param.name; });

} // namespace
