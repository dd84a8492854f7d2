// Exit statuses of every command for success, refusal and usage errors, and --help everywhere.
#include "CliFixture.h"

#include <opencv2/imgcodecs.hpp>

namespace {

// One command line with the exit status it must give: 0 for success, 1 when reading or writing
// fails at run time, 2 for a command line that is wrong in itself.
struct StatusCase {
    const char* pName;
    std::vector<std::string>
        args; // "good.prn", "two.prn", "short.prn", "nine.prn", "rgb.png" exist
    int nStatus;
};

class CliExitStatusTest : public CliFixture, public ::testing::WithParamInterface<StatusCase> {
protected:
    // Each test starts from these files in its own scratch folder. missing.prn, missing.png and
    // the folder no/ are never made, so the cases that name them fail.
    void SetUp() override {
        CliFixture::SetUp();
        WritePrn("good.prn", KnownLayers());
        WritePrn("two.prn", {KnownLayers()[0], KnownLayers()[1]});
        // short.prn is the header for four 8-bit layers of 4 x 2 dots, whose raster needs 4 line
        // bytes x 2 rows x 4 layers = 32 bytes, followed by only 3 bytes.
        std::string sShort(reinterpret_cast<const char*>(&kHeader4), sizeof kHeader4);
        WriteBytes("short.prn", sShort + "abc");
        // nine.prn is a header for nine layers with its full raster of 9 x 2 x 4 = 72 zero bytes,
        // so only its layer count sets it apart.
        WriteRaw("nine.prn", MakeHeader(4, 2, 9, 8), 9 * 2 * 4);
        // A 5 x 3 three-channel image for separate (cv::Mat takes rows first).
        cv::imwrite(PathOf("rgb.png"), cv::Mat(3, 5, CV_8UC3, cv::Scalar(10, 20, 30)));
        WriteBytes("notes.txt", "not an image");
    }
    // Set when the fixture is constructed, so it is ready before SetUp reads it even though it is
    // declared below.
    const PrnHeader kHeader4 = MakeHeader(4, 2, 4, 8);
};

TEST_P(CliExitStatusTest, ExitsWithTheStatusOfTheOutcome) {
    const StatusCase& c = GetParam();
    CliResult r = Run(c.args);
    // Both streams are printed on failure to show what the tool said.
    EXPECT_EQ(r.nStatus, c.nStatus) << "stdout:\n" << r.sOut << "stderr:\n" << r.sErr;
    if (c.nStatus != 0) {
        EXPECT_NE(r.sErr, "") << "a failure must say why on standard error";
    }
    // Usage errors must point the user to --help.
    if (c.nStatus == 2) {
        EXPECT_NE(r.sErr.find("--help"), std::string::npos) << r.sErr;
    }
}

// Status 1 cases depend on what the files hold or where output goes: layer 4 of a four-layer file,
// a composite of two layers, a missing folder. Status 2 cases are wrong whatever the files hold,
// such as an output that names the input (even spelled ./rgb.png), a grey format for a composite,
// or -o given twice.
const StatusCase kStatusCases[] = {
    {"NoArguments", {}, 2},
    {"UnknownCommand", {"show", "good.prn"}, 2},
    {"UnknownToolOption", {"--verbose"}, 2},
    {"Version", {"--version"}, 0},
    {"InfoGood", {"info", "good.prn"}, 0},
    {"InfoJson", {"info", "good.prn", "--json"}, 0},
    {"InfoMissingFile", {"info", "missing.prn"}, 1},
    {"InfoTruncated", {"info", "short.prn"}, 1},
    {"InfoNineLayers", {"info", "nine.prn"}, 1},
    {"InfoNoFile", {"info"}, 2},
    {"InfoTwoFiles", {"info", "good.prn", "two.prn"}, 2},
    {"InfoUnknownOption", {"info", "good.prn", "--xml"}, 2},
    {"InfoFlagWithValue", {"info", "good.prn", "--json=yes"}, 2},
    {"RenderLayer", {"render", "good.prn", "--layer", "3", "-o", "l.png"}, 0},
    {"RenderComposite", {"render", "good.prn", "--composite", "-o", "c.tif"}, 0},
    {"RenderAllLayers", {"render", "good.prn", "--layers", "all", "-o", "out"}, 0},
    {"RenderLayerOutOfRange", {"render", "good.prn", "--layer", "4", "-o", "l.png"}, 1},
    {"RenderCompositeOfTwoLayers", {"render", "two.prn", "--composite", "-o", "c.png"}, 1},
    {"RenderRefusedFile", {"render", "short.prn", "--layer", "0", "-o", "l.png"}, 1},
    {"RenderSilentlyRefusedFile", {"render", "nine.prn", "--layer", "0", "-o", "l.png"}, 1},
    {"RenderIntoMissingFolder", {"render", "good.prn", "--layer", "0", "-o", "no/l.png"}, 1},
    {"RenderNoOutput", {"render", "good.prn", "--layer", "0"}, 2},
    {"RenderNothingChosen", {"render", "good.prn", "-o", "l.png"}, 2},
    {"RenderTwoChoices", {"render", "good.prn", "--layer", "0", "--composite", "-o", "l.png"}, 2},
    {"RenderLayerNotANumber", {"render", "good.prn", "--layer", "one", "-o", "l.png"}, 2},
    {"RenderNegativeLayer", {"render", "good.prn", "--layer", "-1", "-o", "l.png"}, 2},
    {"RenderLayerValueMissing", {"render", "good.prn", "-o", "l.png", "--layer"}, 2},
    {"RenderUnknownFormat", {"render", "good.prn", "--layer", "0", "-o", "l.xyz"}, 2},
    {"RenderOverItsInput", {"render", "good.prn", "--layer", "0", "-o", "good.prn"}, 2},
    {"RenderNoExtension", {"render", "good.prn", "--layer", "0", "-o", "l"}, 2},
    {"RenderCompositeAsGrey", {"render", "good.prn", "--composite", "-o", "c.pgm"}, 2},
    {"RenderLayersNotAll", {"render", "good.prn", "--layers", "0,1", "-o", "out"}, 2},
    {"RenderFormatForOneImage",
     {"render", "good.prn", "--layer", "0", "-o", "l.png", "--format", "tif"},
     2},
    {"RenderOutputTwice", {"render", "good.prn", "--layer", "0", "-o", "a.png", "-o", "b.png"}, 2},
    {"SeparateGood", {"separate", "rgb.png", "-o", "s.prn", "--bits", "2", "--dither"}, 0},
    {"SeparateMissingImage", {"separate", "missing.png", "-o", "s.prn"}, 1},
    {"SeparateNotAnImage", {"separate", "notes.txt", "-o", "s.prn"}, 1},
    {"SeparateIntoMissingFolder", {"separate", "rgb.png", "-o", "no/s.prn"}, 1},
    {"SeparateNoOutput", {"separate", "rgb.png"}, 2},
    {"SeparateOverItsInput", {"separate", "rgb.png", "-o", "./rgb.png"}, 2},
    {"SeparateBadBits", {"separate", "rgb.png", "-o", "s.prn", "--bits", "3"}, 2},
    {"SeparateZeroDpi", {"separate", "rgb.png", "-o", "s.prn", "--dpi", "0"}, 2},
    {"SeparateBadDpiPair", {"separate", "rgb.png", "-o", "s.prn", "--dpi", "300,"}, 2},
    {"TestchartGood", {"testchart", "-o", "t.prn", "--size", "200x150", "--bits", "1"}, 0},
    {"TestchartIntoMissingFolder", {"testchart", "-o", "no/t.prn", "--size", "200x150"}, 1},
    {"TestchartNoOutput", {"testchart"}, 2},
    {"TestchartTooSmall", {"testchart", "-o", "t.prn", "--size", "20x20"}, 2},
    {"TestchartSizeWithoutHeight", {"testchart", "-o", "t.prn", "--size", "200"}, 2},
    {"TestchartTooManyDots", {"testchart", "-o", "t.prn", "--size", "100000x100000"}, 2},
    {"TestchartStrayOperand", {"testchart", "extra", "-o", "t.prn"}, 2},
};

// The case name becomes the test name, so each pName must be unique and valid as one.
INSTANTIATE_TEST_SUITE_P(Cases, CliExitStatusTest, ::testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return std::string(info.param.pName); });

// The parameter is the command whose help is asked for.
class CliHelpTest : public CliFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(CliHelpTest, HelpGoesToStandardOutputAndSucceeds) {
    const std::string sCommand = GetParam();
    // Four ways of asking for help; the last puts a bad option before --help, which must still
    // win.
    for (const std::vector<std::string>& args : {std::vector<std::string>{sCommand, "--help"},
                                                 {sCommand, "-h"},
                                                 {"help", sCommand},
                                                 // help wins over an otherwise wrong command line
                                                 {sCommand, "--no-such-option", "--help"}}) {
        CliResult r = Run(args);
        // Every form has at least two words, so args[1] is always there.
        EXPECT_EQ(r.nStatus, 0) << args[0] << " " << args[1];
        // rfind from position 0 returns 0 only when the output begins with the text, so help must
        // start with this usage line.
        EXPECT_EQ(r.sOut.rfind("Usage: tintarium-cli " + sCommand, 0), 0u) << r.sOut;
        EXPECT_NE(r.sOut.find("Exit status"), std::string::npos);
        EXPECT_EQ(r.sErr, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, CliHelpTest,
                         ::testing::Values("info", "render", "separate", "testchart"),
                         [](const auto& info) { return std::string(info.param); });

// Unlike --help, a bare invocation is a usage error: status 2, nothing on standard output and the
// usage on standard error.
TEST_F(CliFixture, ToolHelpListsEveryCommand) {
    CliResult r = Run({"--help"});
    EXPECT_EQ(r.nStatus, 0);
    // Each command is looked for indented by two spaces, as a line of the command list.
    for (const char* pCommand : {"info", "render", "separate", "testchart"})
        EXPECT_NE(r.sOut.find(std::string("  ") + pCommand), std::string::npos) << pCommand;
    CliResult bare = Run({});
    EXPECT_EQ(bare.nStatus, 2);
    EXPECT_EQ(bare.sOut, "");
    EXPECT_NE(bare.sErr.find("Usage: tintarium-cli"), std::string::npos);
}

} // namespace
