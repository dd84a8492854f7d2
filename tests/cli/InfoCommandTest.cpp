// `info`: header fields, sizes, coverage and total ink of good files; the header and the reason
// for files the reader refuses.
#include "CliFixture.h"

#include "prn/PrnMessages.h"
#include "tests/support/Sanitized.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

class InfoCommandTest : public CliFixture {};

TEST_F(InfoCommandTest, PrintsHeaderSizesCoverageAndTotalInk) {
    WritePrn("known.prn", KnownLayers(), 8, 600, 300);
    CliResult r = Run({"info", "known.prn"});
    ASSERT_EQ(r.nStatus, 0) << r.sErr;
    EXPECT_EQ(r.sErr, "");
    // 4 dots at 8 bits: 4-byte slots, 48 + 4 x 2 x 4 = 80 bytes.
    for (const char* pPart :
         {"file size       80 bytes", "expected size   80 bytes = 48 + 4 x 2 x 4",
          "nMagic          0x5555", "nDpiX           600 dpi", "nDpiY           300 dpi",
          "nLineBytes      4 bytes", "nHeight         2 lines", "nWidth          4 dots",
          "nColor          4 layers", "nColorBit       8 bits"})
        EXPECT_TRUE(Contains(r.sOut, pPart)) << pPart << "\n" << r.sOut;
    // Mean ink / inked dots per layer, then the largest total 255 * 3 + 128 on a quarter of the
    // area.
    for (const char* pPart : {"0             100.00 %    100.00 %    cyan",
                              "1              50.00 %     50.00 %    magenta",
                              "2              50.00 %     50.00 %    yellow",
                              "3              50.20 %    100.00 %    black",
                              "maximum (TAC)   350.2 %", "above 300 %     25.00 % of the area"})
        EXPECT_TRUE(Contains(r.sOut, pPart)) << pPart << "\n" << r.sOut;
}

TEST_F(InfoCommandTest, JsonHasTheDocumentedKeys) {
    WritePrn("known.prn", KnownLayers(), 2);
    CliResult r = Run({"info", "known.prn", "--json"});
    ASSERT_EQ(r.nStatus, 0) << r.sErr;
    // At 2 bits the reader gives back 255 and 0 unchanged and 128 as 170.
    for (const char* pPart : {"\"file\": \"known.prn\"",
                              "\"file_size\": 80",
                              "\"expected_size\": 80",
                              "\"magic\": 21845",
                              "\"dpi_x\": 720",
                              "\"line_bytes\": 4",
                              "\"height\": 2",
                              "\"width\": 4",
                              "\"reserved_24\": 0",
                              "\"layer_count\": 4",
                              "\"bits_per_dot\": 2",
                              "\"reserved_36\": [",
                              "\"readable\": true",
                              "\"errors\": []",
                              "\"warnings\": []",
                              "\"index\": 3",
                              "\"role\": \"black\"",
                              "\"mean_ink_percent\": 66.6667",
                              "\"inked_percent\": 100.0000",
                              "\"max_percent\": 366.6667",
                              "\"above_300_percent\": 25.0000"})
        EXPECT_TRUE(Contains(r.sOut, pPart)) << pPart << "\n" << r.sOut;
    EXPECT_EQ(r.sOut.front(), '{');
    EXPECT_EQ(r.sOut.substr(r.sOut.size() - 2), "}\n");
}

// Ink is measured in codes of the file's depth, so a full dot is 100 % at every depth (a 4-bit
// full dot reads back as 240, not 255) and the total-ink limit counts in the same codes.
struct DepthCase {
    const char* pszName;
    unsigned nColorBit;
    std::uint8_t nBlack; // every dot of layer 3; layers 0-2 are KnownLayers' (0 or 255)
    std::vector<const char*> expected;
};

class InfoDepthTest : public CliFixture, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(InfoDepthTest, MeasuresInCodesOfTheDepth) {
    std::vector<cv::Mat> layers = KnownLayers();
    layers[3].setTo(GetParam().nBlack);
    WritePrn("depth.prn", layers, GetParam().nColorBit);
    CliResult r = Run({"info", "depth.prn", "--json"});
    ASSERT_EQ(r.nStatus, 0) << r.sErr;
    // Layer 0 is full everywhere; its figure comes first.
    EXPECT_TRUE(Contains(r.sOut, "\"mean_ink_percent\": 100.0000")) << r.sOut;
    for (const char* pPart : GetParam().expected)
        EXPECT_TRUE(Contains(r.sOut, pPart)) << pPart << "\n" << r.sOut;
}

const DepthCase kDepthCases[] = {
    {"OneBit", 1, 128, {"\"max_percent\": 400.0000", "\"above_300_percent\": 25.0000"}},
    {"TwoBits", 2, 128, {"\"mean_ink_percent\": 66.6667", "\"max_percent\": 366.6667"}},
    {"FourBits", 4, 128, {"\"mean_ink_percent\": 53.3333", "\"max_percent\": 353.3333"}},
    // Three full dots and code 1 of 15: 306.7 %, above the limit (as 240 x 3 + 16 it is not
    // above three times 255).
    {"FourBitsJustAboveTheLimit",
     4,
     16,
     {"\"mean_ink_percent\": 6.6667", "\"max_percent\": 306.6667",
      "\"above_300_percent\": 25.0000"}},
    {"EightBits", 8, 128, {"\"mean_ink_percent\": 50.1961", "\"max_percent\": 350.1961"}},
};

INSTANTIATE_TEST_SUITE_P(Depths, InfoDepthTest, ::testing::ValuesIn(kDepthCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST_F(InfoCommandTest, FewerThanFourLayersHaveNoTotalInk) {
    WritePrn("two.prn", {KnownLayers()[0], KnownLayers()[1]});
    CliResult text = Run({"info", "two.prn"});
    EXPECT_EQ(text.nStatus, 0);
    EXPECT_FALSE(Contains(text.sOut, "TAC"));
    CliResult json = Run({"info", "two.prn", "--json"});
    EXPECT_TRUE(Contains(json.sOut, "\"total_ink\": null")) << json.sOut;
    EXPECT_TRUE(Contains(json.sOut, "\"role\": \"magenta\"")) << json.sOut;
}

TEST_F(InfoCommandTest, TruncatedFileStillShowsItsHeaderAndWhy) {
    const PrnHeader h = MakeHeader(4, 2, 4, 8);
    WriteRaw("short.prn", h, 20); // 32 raster bytes declared
    CliResult r = Run({"info", "short.prn"});
    EXPECT_EQ(r.nStatus, 1);
    EXPECT_TRUE(Contains(r.sOut, "nColor          4 layers")) << r.sOut;
    EXPECT_TRUE(Contains(r.sOut, "file size       68 bytes")) << r.sOut;
    EXPECT_TRUE(Contains(r.sErr, "short.prn: the file is shorter than its header, or than the "
                                 "raster its header declares"))
        << r.sErr;
    EXPECT_TRUE(Contains(r.sErr, "68 bytes long, but its header declares")) << r.sErr;
    EXPECT_TRUE(Contains(r.sErr, "(12 missing)")) << r.sErr;
    CliResult json = Run({"info", "short.prn", "--json"});
    EXPECT_EQ(json.nStatus, 1);
    EXPECT_TRUE(Contains(json.sOut, "\"readable\": false")) << json.sOut;
    EXPECT_TRUE(Contains(json.sOut, "\"layer_count\": 4")) << json.sOut;
    EXPECT_TRUE(Contains(json.sOut, "\"layers\": []")) << json.sOut;
}

TEST_F(InfoCommandTest, NineLayersAreExplainedByTheToolItself) {
    // The reader refuses more than 8 layers without a message of its own.
    WriteRaw("nine.prn", MakeHeader(4, 2, 9, 8), 9 * 2 * 4);
    CliResult r = Run({"info", "nine.prn"});
    EXPECT_EQ(r.nStatus, 1);
    EXPECT_TRUE(Contains(r.sOut, "nColor          9 layers")) << r.sOut;
    EXPECT_TRUE(Contains(r.sErr, "nine.prn: the header declares 9 layers (nColor); a .prn file "
                                 "holds at most 8"))
        << r.sErr;
}

TEST_F(InfoCommandTest, HostileHeaderIsRefusedWithTheNumbers) {
    // A 48-byte file whose empty slots would have the reader make 10^10 dots.
    PrnHeader h = MakeHeader(100000, 100000, 1, 1);
    h.nLineBytes = 0;
    WriteRaw("hostile.prn", h, 0);
    CliResult r = Run({"info", "hostile.prn"});
    EXPECT_EQ(r.nStatus, 1);
    EXPECT_TRUE(Contains(r.sOut, "nWidth          100000 dots")) << r.sOut;
    EXPECT_TRUE(Contains(r.sErr, "the header declares far more dots than the file's raster can "
                                 "carry"))
        << r.sErr;
    EXPECT_TRUE(Contains(r.sErr, "= 10000000000 dots, far more than its raster of 0 bytes"))
        << r.sErr;
}

TEST_F(InfoCommandTest, FileShorterThanAHeaderHasNoHeaderToShow) {
    WriteBytes("tiny.prn", std::string(47, '\x55'));
    CliResult r = Run({"info", "tiny.prn", "--json"});
    EXPECT_EQ(r.nStatus, 1);
    EXPECT_TRUE(Contains(r.sOut, "\"header\": null")) << r.sOut;
    EXPECT_TRUE(Contains(r.sOut, "\"file_size\": 47")) << r.sOut;
    EXPECT_TRUE(Contains(r.sErr, "47 bytes long, shorter than the 48-byte header")) << r.sErr;
}

TEST_F(InfoCommandTest, MissingFileIsReportedWithTheSystemsReason) {
    CliResult r = Run({"info", "missing.prn"});
    EXPECT_EQ(r.nStatus, 1);
    EXPECT_TRUE(Contains(r.sErr, "missing.prn: cannot open the file: No such file or directory"))
        << r.sErr;
}

TEST_F(InfoCommandTest, OddButReadableHeadersAreNoted) {
    PrnHeader h = MakeHeader(4, 2, 1, 3); // 3 bits per dot: every dot reads as 0
    h.nMagic = 0x1234;
    std::string sPath = WriteRaw("odd.prn", h, h.nLineBytes * 2 + 5);
    CliResult r = Run({"info", "odd.prn"});
    EXPECT_EQ(r.nStatus, 0) << r.sErr;
    for (const char* pPart : {"nMagic is 0x1234, not 0x5555", "nColorBit 3 is not 1, 2, 4 or 8",
                              "5 bytes after the declared raster are ignored"})
        EXPECT_TRUE(Contains(r.sOut, pPart)) << pPart << "\n" << r.sOut;
}

TEST_F(InfoCommandTest, BigInkedLayerJustBelow2To31DotsIsMeasuredWhole) {
    // Decoding 2 GB of dots takes a few seconds in the release build but minutes under the
    // sanitizer; the counting itself is checked there on layers of this size in memory.
    if (kUnderAddressSanitizer) GTEST_SKIP() << "decodes 2 GB of dots; release build only";
    // One 1-bit layer of 65536 x 32767 dots (8192-byte slots, 268 MB), written sparse: lines
    // 0, 4096, ..., 28672 fully inked, line 100 inked on every eighth dot, the rest holes.
    const PrnHeader h = MakeHeader(65536, 32767, 1, 1);
    const std::string sPath = PathOf("big.prn");
    const int fd = ::open(sPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const auto writeAt = [&](const void* p, std::size_t n, off_t nAt) {
        return ::pwrite(fd, p, n, nAt) == static_cast<ssize_t>(n);
    };
    const off_t nSlot = h.nLineBytes;
    bool bOk = writeAt(&h, sizeof h, 0);
    const std::string sFull(nSlot, '\xff'), sEighth(nSlot, '\x80');
    for (off_t y = 0; y < 32767; y += 4096)
        bOk = bOk && writeAt(sFull.data(), sFull.size(), 48 + y * nSlot);
    bOk = bOk && writeAt(sEighth.data(), sEighth.size(), 48 + 100 * nSlot);
    bOk = bOk && ::ftruncate(fd, 48 + off_t{32767} * nSlot) == 0;
    ::close(fd);
    ASSERT_TRUE(bOk);

    CliResult r = Run({"info", "big.prn", "--json"});
    ASSERT_EQ(r.nStatus, 0) << r.sErr;
    // 8 x 65536 + 8192 inked dots of 65536 x 32767, each at full ink.
    char sShare[64];
    std::snprintf(sShare, sizeof sShare, "%.4f", (8.0 * 65536 + 8192) / (65536.0 * 32767) * 100);
    EXPECT_TRUE(Contains(r.sOut, std::string("\"mean_ink_percent\": ") + sShare)) << r.sOut;
    EXPECT_TRUE(Contains(r.sOut, std::string("\"inked_percent\": ") + sShare)) << r.sOut;
}

} // namespace
