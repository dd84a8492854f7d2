// What the tool says when it refuses: outputs it cannot write are refused before any work, in
// its own English words that name the file; nothing of the image library reaches standard error.
#include "CliFixture.h"

#include <opencv2/imgcodecs.hpp>
#include <regex>

namespace fs = std::filesystem;

namespace {

// Text meant for the viewer (or any library's non-English text) would show as bytes above 0x7F.
bool IsAscii(const std::string& s) {
    // Masking the high bit rather than comparing with 0x7F gives the same answer whether plain
    // char is signed or unsigned. An empty string counts as ASCII.
    return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; });
}

// Every line the tool prints on standard error starts with its name; the library's would not.
bool OnlyToolLines(const std::string& sErr) {
    std::istringstream in(sErr);
    std::string sLine;
    // std::getline splits on '\n', so a last line without a newline is still checked, and a
    // trailing newline adds no empty line.
    while (std::getline(in, sLine))
        if (sLine.rfind("tintarium-cli", 0) != 0 && sLine.rfind("Try 'tintarium-cli", 0) != 0)
            return false;
    // Empty standard error gives false, so every test using this also demands that the tool said
    // something.
    return !sErr.empty();
}

// The folder every test of this file starts with: "good.prn" (four 8-bit layers, layer 3 all
// 128), "bw.prn" (one 1-bit layer), "short.prn" (truncated) and "rgb.png".
class CliMessagesFixture : public CliFixture {
protected:
    void SetUp() override {
        // Runs first, so the files below are written only after the base fixture's own set-up.
        CliFixture::SetUp();
        WritePrn("good.prn", KnownLayers());
        cv::Mat bw(3, 9, CV_8UC1, cv::Scalar(0));
        // Rows 1-2, columns 2-6 (ten dots) turn white. Only 0 and 255 remain, so this layer suits
        // .pbm, unlike layer 3 of good.prn.
        bw(cv::Rect(2, 1, 5, 2)).setTo(255);
        WritePrn("bw.prn", {bw}, 1);
        // The refusal cases read from this truncated file. If the tool read it before refusing, it
        // would report an error naming short.prn, which the pUnread check catches.
        WriteRaw("short.prn", MakeHeader(4, 2, 4, 8), 5);
        // OpenCV orders the scalar as blue, green, red; the image is 3 rows by 5 columns.
        cv::imwrite(PathOf("rgb.png"), cv::Mat(3, 5, CV_8UC3, cv::Scalar(10, 20, 30)));
    }
};

// One refusal: the command line, the expected exit status, a fragment of standard error, and a
// name that must not appear on disk.
struct BadOutputCase {
    const char* pName;
    std::vector<std::string> args;
    // The table uses 2 for refusals decided from the command line alone. It uses 1 for the two
    // .pbm cases, which must first see the levels in good.prn.
    int nStatus;
    const char* pMessage;   // part of standard error
    const char* pUnwritten; // must not exist afterwards
    // A file named on the line whose reading would be reported: the refusal comes before it is
    // read, so standard error never names it. Null where the refusal needs the dots.
    const char* pUnread;
};

class BadOutputTest : public CliMessagesFixture,
                      public ::testing::WithParamInterface<BadOutputCase> {};

TEST_P(BadOutputTest, IsRefusedWithItsReasonAndWritesNothing) {
    const BadOutputCase& c = GetParam();
    CliResult r = Run(c.args);
    // Streaming sErr shows the tool's own words whenever the status differs.
    EXPECT_EQ(r.nStatus, c.nStatus) << r.sErr;
    EXPECT_TRUE(Contains(r.sErr, c.pMessage)) << r.sErr;
    EXPECT_TRUE(OnlyToolLines(r.sErr)) << r.sErr;
    // A refusal prints nothing on standard output, not even a partial report.
    EXPECT_EQ(r.sOut, "");
    // For the "--layers all" cases this is the folder "out", so not even the output folder may be
    // created.
    EXPECT_FALSE(fs::exists(PathOf(c.pUnwritten))) << c.pUnwritten;
    if (c.pUnread) {
        EXPECT_FALSE(Contains(r.sErr, c.pUnread)) << r.sErr;
    }
}

const BadOutputCase kBadOutputCases[] = {
    {"UnknownExtension",
     {"render", "short.prn", "--layer", "0", "-o", "l.xyz"},
     2,
     "tintarium-cli render: l.xyz: no image format is known by the extension '.xyz'",
     "l.xyz",
     "short.prn"},
    {"NoExtension",
     {"render", "short.prn", "--layer", "0", "-o", "layer"},
     2,
     "layer: the extension chooses the image format, and this name has none",
     "layer",
     "short.prn"},
    {"ExrForGreyLayer",
     {"render", "short.prn", "--layer", "0", "-o", "l.exr"},
     2,
     "l.exr: the .exr format cannot hold an 8-bit grey image",
     "l.exr",
     "short.prn"},
    {"ExrForComposite",
     {"render", "short.prn", "--composite", "-o", "c.EXR"},
     2,
     "c.EXR: the .exr format cannot hold an 8-bit colour image",
     "c.EXR",
     "short.prn"},
    {"CompositeAsPgm",
     {"render", "short.prn", "--composite", "-o", "c.pgm"},
     2,
     "c.pgm: the .pgm format cannot hold an 8-bit colour image",
     "c.pgm",
     "short.prn"},
    {"CompositeAsPbm",
     {"render", "short.prn", "--composite", "-o", "c.pbm"},
     2,
     "c.pbm: the .pbm format cannot hold an 8-bit colour image",
     "c.pbm",
     "short.prn"},
    {"AllLayersAsExr",
     {"render", "short.prn", "--layers", "all", "-o", "out", "--format", "exr"},
     2,
     "--format exr: the .exr format cannot hold an 8-bit grey image",
     "out",
     "short.prn"},
    {"AllLayersInUnknownFormat",
     {"render", "short.prn", "--layers", "all", "-o", "out", "--format", ".xyz"},
     2,
     "--format xyz: no image format is known by the extension '.xyz'",
     "out",
     "short.prn"},
    {"AllLayersFormatLeavingTheFolder",
     {"render", "short.prn", "--layers", "all", "-o", "out", "--format", "../../x"},
     2,
     "--format: expected an extension such as png (letters and digits), got '../../x'",
     "out",
     "short.prn"},
    {"AllLayersFormatWithTwoDots",
     {"render", "short.prn", "--layers", "all", "-o", "out", "--format", "..png"},
     2,
     "--format: expected an extension such as png (letters and digits), got '..png'",
     "out",
     "short.prn"},
    {"GreyLayerAsPbm",
     {"render", "good.prn", "--layer", "3", "-o", "l.pbm"},
     1,
     "l.pbm: a .pbm holds black and white only (0 and 255), and this image has other levels "
     "(128 at dot 0 of line 0)",
     "l.pbm",
     nullptr},
    {"AllLayersWithOneGreyAsPbm",
     {"render", "good.prn", "--layers", "all", "-o", "out", "--format", "pbm"},
     1,
     "good-layer3.pbm: a .pbm holds black and white only",
     "out",
     nullptr},
    {"SeparateToAnImage",
     {"separate", "missing.png", "-o", "s.png"},
     2,
     "'s.png': the output is a .prn file, and this name ends in '.png' (use e.g. s.prn)",
     "s.png",
     "missing.png"},
    {"SeparateWithoutExtension",
     {"separate", "missing.png", "-o", "sep"},
     2,
     "'sep': the output is a .prn file, and this name has no extension (use e.g. sep.prn)",
     "sep",
     "missing.png"},
    {"TestchartToAnImage",
     {"testchart", "-o", "chart.tif"},
     2,
     "'chart.tif': the output is a .prn file, and this name ends in '.tif' (use e.g. chart.prn)",
     "chart.tif",
     nullptr},
};

// The generator turns each pName into the test's name, so a failure names its case. GoogleTest
// requires these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BadOutputTest, ::testing::ValuesIn(kBadOutputCases),
                         [](const auto& info) { return std::string(info.param.pName); });

class CliMessagesTest : public CliMessagesFixture {};

TEST_F(CliMessagesTest, BlackAndWhiteLayerIsWrittenAsPbm) {
    // Round trip: bw.prn's single layer is written as .pbm and read back.
    CliResult r = Run({"render", "bw.prn", "--layer", "0", "-o", "bw.pbm"});
    ASSERT_EQ(r.nStatus, 0) << r.sErr;
    cv::Mat expected(3, 9, CV_8UC1, cv::Scalar(0));
    expected(cv::Rect(2, 1, 5, 2)).setTo(255);
    // IMREAD_UNCHANGED keeps the image single-channel, so it can be compared with the one-channel
    // expected image.
    cv::Mat image = cv::imread(PathOf("bw.pbm"), cv::IMREAD_UNCHANGED);
    ASSERT_EQ(image.size(), expected.size());
    // NORM_INF is the largest absolute difference, so zero means every dot matches.
    EXPECT_EQ(cv::norm(image, expected, cv::NORM_INF), 0);
}

TEST_F(CliMessagesTest, PrnOutputIsKnownInAnyCase) {
    // The upper-case extension is taken as .prn. "chart.tif" is refused among the bad outputs.
    CliResult r = Run({"testchart", "-o", "CHART.PRN", "--size", "120x120"});
    EXPECT_EQ(r.nStatus, 0) << r.sErr;
    EXPECT_TRUE(fs::exists(PathOf("CHART.PRN")));
}

struct UnwritableCase {
    const char* pName;
    std::vector<std::string> args;
    const char* pMessage;
};

class UnwritableOutputTest : public CliMessagesFixture,
                             public ::testing::WithParamInterface<UnwritableCase> {};

// The target folder "no" is never created, so the tool accepts the command line and fails only
// when it writes. That is why the status is 1 rather than the 2 of a refusal.
TEST_P(UnwritableOutputTest, IsReportedAsCannotWrite) {
    CliResult r = Run(GetParam().args);
    EXPECT_EQ(r.nStatus, 1);
    EXPECT_TRUE(Contains(r.sErr, GetParam().pMessage)) << r.sErr;
    EXPECT_TRUE(OnlyToolLines(r.sErr)) << r.sErr;
}

// Each message ends with the system's reason for the failed write, after "cannot write: ".
const UnwritableCase kUnwritableCases[] = {
    {"Image",
     {"render", "good.prn", "--layer", "0", "-o", "no/l.png"},
     "tintarium-cli render: no/l.png: cannot write: No such file or directory"},
    {"SeparatedPrn",
     {"separate", "rgb.png", "-o", "no/s.prn"},
     "tintarium-cli separate: no/s.prn: cannot write: No such file or directory"},
    {"TestchartPrn",
     {"testchart", "-o", "no/t.prn", "--size", "120x120"},
     "tintarium-cli testchart: no/t.prn: cannot write: No such file or directory"},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableOutputTest, ::testing::ValuesIn(kUnwritableCases),
                         [](const auto& info) { return std::string(info.param.pName); });

struct OptionFormCase {
    const char* pName;
    std::vector<std::string> args;
    int nStatus;
    // Which meaning applies is chosen by nStatus: 0 means a file name to look for, anything else a
    // message fragment.
    const char* pOutcome; // the file written on success, else part of standard error
};

class OptionFormTest : public CliMessagesFixture,
                       public ::testing::WithParamInterface<OptionFormCase> {};

TEST_P(OptionFormTest, ValueIsTakenInEveryForm) {
    const OptionFormCase& c = GetParam();
    CliResult r = Run(c.args);
    EXPECT_EQ(r.nStatus, c.nStatus) << r.sErr;
    if (c.nStatus == 0) {
        EXPECT_TRUE(fs::exists(PathOf(c.pOutcome))) << c.pOutcome;
    } else {
        EXPECT_TRUE(Contains(r.sErr, c.pOutcome)) << r.sErr;
    }
}

// Only the first '=' splits an option from its value, so "-o=a=b.png" writes a=b.png. A value
// glued to a short option ("-oa.png") is not split off; the whole word is an unknown option. An
// empty value is reported under the long name --output. A flag such as -h refuses any "=value".
const OptionFormCase kOptionFormCases[] = {
    {"ShortSeparate", {"render", "good.prn", "--layer", "1", "-o", "a.png"}, 0, "a.png"},
    {"ShortWithEquals", {"render", "good.prn", "--layer", "1", "-o=a.png"}, 0, "a.png"},
    {"LongSeparate", {"render", "good.prn", "--layer", "1", "--output", "a.png"}, 0, "a.png"},
    {"LongWithEquals", {"render", "good.prn", "--layer=1", "--output=a.png"}, 0, "a.png"},
    {"EqualsInTheFileName", {"render", "good.prn", "--layer", "1", "-o=a=b.png"}, 0, "a=b.png"},
    {"SeparateWithEquals", {"separate", "rgb.png", "-o=s.prn", "--bits=2"}, 0, "s.prn"},
    {"TestchartWithEquals", {"testchart", "-o=t.prn", "--size=130x120"}, 0, "t.prn"},
    {"ShortWithEmptyValue",
     {"render", "good.prn", "--layer", "1", "-o="},
     2,
     "option --output needs a non-empty value"},
    {"FlagWithEquals",
     {"render", "good.prn", "--layer", "1", "-o", "a.png", "-h=1"},
     2,
     "option '-h' takes no value"},
    {"ShortGluedValue",
     {"render", "good.prn", "--layer", "1", "-oa.png"},
     2,
     "unknown option '-oa.png'"},
};

INSTANTIATE_TEST_SUITE_P(Cases, OptionFormTest, ::testing::ValuesIn(kOptionFormCases),
                         [](const auto& info) { return std::string(info.param.pName); });

// Every malformed file of the shared collection, refused in English: the reader's reason and the
// header check's numbers.
struct MalformedCase {
    const char* pFile;
    // Every fragment must appear, in any order.
    std::vector<const char*> parts; // each is part of standard error
};

// Derives from CliFixture directly, since these cases need none of the prepared files.
class MalformedFileMessageTest : public CliFixture,
                                 public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedFileMessageTest, IsRefusedInEnglish) {
    const MalformedCase& c = GetParam();
    // The malformed files are read from the shared collection folder, not from the test's own
    // folder.
    const std::string sPath = std::string(TINTARIUM_MALFORMED_DIR) + "/" + c.pFile;
    // Both commands read the whole header, and each must refuse the same file in the same words.
    for (const char* pCommand : {"info", "render"}) {
        std::vector<std::string> args = {pCommand, sPath};
        // render gets a valid layer and output, so its only reason to fail is the file itself.
        if (std::string(pCommand) == "render")
            args.insert(args.end(), {"--layer", "0", "-o", "l.png"});
        CliResult r = Run(args);
        EXPECT_EQ(r.nStatus, 1) << pCommand << "\n" << r.sErr;
        EXPECT_TRUE(IsAscii(r.sErr)) << pCommand << "\n" << r.sErr;
        EXPECT_TRUE(IsAscii(r.sOut)) << pCommand << "\n" << r.sOut;
        EXPECT_TRUE(OnlyToolLines(r.sErr)) << r.sErr;
        // sPath is a full path, so this only demands that the file name, followed by ": ", appears
        // somewhere in the message.
        EXPECT_TRUE(Contains(r.sErr, std::string(c.pFile) + ": ")) << r.sErr;
        for (const char* pPart : c.parts)
            EXPECT_TRUE(Contains(r.sErr, pPart)) << pCommand << ": " << pPart << "\n" << r.sErr;
    }
}

// These general reasons recur across cases; each case adds the specific numbers behind its
// refusal.
constexpr const char* kTooShort =
    "the file is shorter than its header, or than the raster its header declares";
constexpr const char* kTooLarge =
    "the layers are too large to make: a side beyond 2147483647 dots, or not memory enough";
constexpr const char* kImplausible =
    "the header declares far more dots than the file's raster can carry";

// 2147483647 is the largest 32-bit signed int. width-beyond-int32 declares one dot more
// (2147483648), and height-beyond-int32 the largest 32-bit unsigned value.
const MalformedCase kMalformedCases[] = {
    {"empty.prn", {kTooShort, "the file is 0 bytes long, shorter than the 48-byte header"}},
    {"short-header.prn", {kTooShort, "the file is 20 bytes long, shorter than the 48-byte header"}},
    {"header-without-raster.prn",
     {kTooShort, "the file is 48 bytes long, but its header declares"}},
    {"truncated-raster.prn", {kTooShort, "(1 missing)"}},
    {"raster-size-overflow.prn", {kTooShort, "bytes, more than 64 bits can count"}},
    {"nine-layers.prn", {"the header declares 9 layers (nColor); a .prn file holds at most 8"}},
    {"layer-count-all-ones.prn", {"the header declares 4294967295 layers (nColor)"}},
    {"width-beyond-int32.prn", {kTooLarge, "nWidth 2147483648 is more dots than a layer can hold"}},
    {"height-beyond-int32.prn",
     {kTooLarge, "nHeight 4294967295 is more lines than a layer can hold"}},
    {"no-raster-huge-layers.prn", {kImplausible, "far more than its raster of 0 bytes can carry"}},
    {"short-slots-beyond-bound.prn",
     {kImplausible, "far more than its raster of 1 byte can carry"}},
    {"dot-count-overflow.prn", {kImplausible, "= too many dots"}},
};

// "raster-size-overflow.prn" becomes "rastersizeoverflow": cut at the first dot, then dashes
// dropped to satisfy GoogleTest's name rules. Every pFile needs a dot, because erase at npos
// throws std::out_of_range.
std::string FileCaseName(const ::testing::TestParamInfo<MalformedCase>& info) {
    std::string s = info.param.pFile;
    s.erase(s.find('.'));
    std::erase(s, '-');
    return s;
}

INSTANTIATE_TEST_SUITE_P(Files, MalformedFileMessageTest, ::testing::ValuesIn(kMalformedCases),
                         FileCaseName);

TEST_F(CliMessagesTest, MissingFileGetsTheSystemsReasonInOneLine) {
    CliResult r = Run({"info", "missing.prn"});
    EXPECT_EQ(r.nStatus, 1);
    // The whole of standard error is compared, so the message must be exactly one line with its
    // newline.
    EXPECT_EQ(r.sErr, "tintarium-cli info: missing.prn: cannot open the file: No such file or "
                      "directory\n");
}

// A file name can hold any byte but the slash and NUL: what would steer a terminal (escape
// sequences, carriage returns, C1 controls) is printed escaped, in messages and progress lines.
TEST_F(CliMessagesTest, ControlCharactersOfFileNamesAreEscaped) {
    const std::string sName = "bad\x1b[2J\r\xc2\x9bname.prn";
    CliResult missing = Run({"info", sName});
    EXPECT_EQ(missing.nStatus, 1);
    EXPECT_TRUE(Contains(missing.sErr, "bad\\u001b[2J\\r\\u009bname.prn: cannot open the file"))
        << missing.sErr;
    // The same awkward name now exists, so info succeeds and its progress output can be checked as
    // well.
    WritePrn(sName, KnownLayers());
    CliResult info = Run({"info", sName, "--progress"});
    ASSERT_EQ(info.nStatus, 0) << info.sErr;
    EXPECT_TRUE(Contains(info.sOut, "file bad\\u001b[2J\\r\\u009bname.prn\n")) << info.sOut;
    for (const std::string& s : {missing.sErr, info.sOut, info.sErr})
        EXPECT_EQ(s.find_first_of("\x1b\r"), std::string::npos) << s;
}

// The figures of a selection need layers to measure: a file without any says so in words.
TEST_F(CliMessagesTest, RegionOfAFileWithoutLayersIsRefusedInWords) {
    WriteRaw("n0.prn", MakeHeader(10, 10, 0, 8), 0);
    CliResult r = Run({"info", "n0.prn", "--region", "0,0,5,5"});
    EXPECT_EQ(r.nStatus, 1) << r.sErr;
    // The trailing "\n" requires the message to end the line right after the count.
    EXPECT_TRUE(Contains(r.sErr, "n0.prn: ink figures need 1 to 8 layers; the file has 0\n"))
        << r.sErr;
}

TEST_F(CliMessagesTest, OneOfAThingIsSingular) {
    // One layer of one line of one dot at 1 bit per dot, and one byte after the raster.
    WriteRaw("one.prn", MakeHeader(1, 1, 1, 1), 4 + 1);
    CliResult info = Run({"info", "one.prn"});
    ASSERT_EQ(info.nStatus, 0) << info.sErr;
    // The labels are padded to a fixed width, so the exact spacing is part of what is checked.
    for (const char* pPart : {"nHeight         1 line\n", "nWidth          1 dot per line\n",
                              "nColor          1 layer\n", "nColorBit       1 bit per dot\n",
                              "1 byte after the declared raster is ignored"})
        EXPECT_TRUE(Contains(info.sOut, pPart)) << pPart << "\n" << info.sOut;
    // Layers are numbered from 0, so layer 1 does not exist. The message lists the valid numbers,
    // here "(0)".
    CliResult layer = Run({"render", "one.prn", "--layer", "1", "-o", "l.png"});
    CliResult composite = Run({"render", "one.prn", "--composite", "-o", "c.png"});
    EXPECT_TRUE(Contains(layer.sErr, "there is no layer 1; the file has 1 layer (0)"))
        << layer.sErr;
    EXPECT_TRUE(Contains(composite.sErr, "; the file has 1 layer\n")) << composite.sErr;
    // \b on both sides matches "1 layers" but not "11 layers", since there is no word boundary
    // between the two digits.
    const std::regex pluralAfterOne(R"(\b1 (layers|lines|dots|bits|bytes)\b)");
    for (const std::string& s : {info.sOut, info.sErr, layer.sErr, composite.sErr})
        EXPECT_FALSE(std::regex_search(s, pluralAfterOne)) << s;
}

// Images the codecs cannot read, each of which makes the image library or the libraries under
// it print their own text.
struct UnreadableImageCase {
    const char* pName;
    // Each case builds its bytes only when the test runs, through this function pointer.
    std::string (*pfnBytes)();
    const char* pMessage;
};

std::string PngBytes(int nWidth, int nHeight) {
    std::vector<uchar> encoded;
    // cv::Mat takes rows before columns, hence height before width.
    cv::imencode(".png", cv::Mat(nHeight, nWidth, CV_8UC3, cv::Scalar(1, 2, 3)), encoded);
    return std::string(encoded.begin(), encoded.end());
}

std::string TruncatedPng() {
    std::string s = PngBytes(64, 64);
    // Keeping the first half leaves the PNG signature and header whole, so decoding starts and
    // then fails on the missing data.
    return s.substr(0, s.size() / 2);
}

// A header of 40000 x 40000 pixels, beyond what the library agrees to decode.
std::string OversizedPpm() {
    // Only 64 bytes of pixels follow, far short of what 40000 x 40000 needs. The expected message
    // shows the size is refused from the header alone: 40000 x 40000 = 1600000000 pixels.
    return "P6\n40000 40000\n255\n" + std::string(64, '\x7f');
}

std::string TextFile() {
    return "not an image\n";
}

class UnreadableImageTest : public CliFixture,
                            public ::testing::WithParamInterface<UnreadableImageCase> {};

TEST_P(UnreadableImageTest, IsReportedInTheToolsWordsOnly) {
    const UnreadableImageCase& c = GetParam();
    // Every case, including the PPM and the text file, is saved as in.png, so the extension does
    // not decide how the bytes are read.
    WriteBytes("in.png", c.pfnBytes());
    CliResult r = Run({"separate", "in.png", "-o", "s.prn"});
    EXPECT_EQ(r.nStatus, 1);
    EXPECT_TRUE(Contains(r.sErr, std::string("tintarium-cli separate: in.png: ") + c.pMessage))
        << r.sErr;
    EXPECT_TRUE(OnlyToolLines(r.sErr)) << r.sErr;
    // A failed read leaves no output .prn behind.
    EXPECT_FALSE(fs::exists(PathOf("s.prn")));
}

const UnreadableImageCase kUnreadableImageCases[] = {
    {"Text", TextFile, "not an image the codecs can read"},
    {"TruncatedPng", TruncatedPng, "not an image the codecs can read"},
    {"OversizedPpm", OversizedPpm, "the image is 40000 x 40000 = 1600000000 pixels"},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableImageTest, ::testing::ValuesIn(kUnreadableImageCases),
                         [](const auto& info) { return std::string(info.param.pName); });

} // namespace
