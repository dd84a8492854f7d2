// `info --region/--window/--tac-limit/--inks`: the region figures the tool prints from its one pass
// over the file are the inspector's figures for the same rectangle of the decoded job, and the
// options refuse what they cannot measure.
#include "CliFixture.h"

#include "inspect/SelectionStats.h"
#include "inspect/StatsReport.h"
#include "prn/CPrnFile.h"

#include <regex>

namespace {

// The key and value pairs of a JSON text, in order, with the layout left out.
std::vector<std::string> KeyValues(const std::string& sJson) {
    // Each match is a lower-case key and the start of its value: a quoted string, a number, null,
    // or the brace or bracket that opens a nested value. Indentation and line breaks drop out, so
    // `"mean": 12.5` becomes "mean=12.5".
    static const std::regex pair(R"re("([a-z_0-9]+)": ("[^"]*"|-?[0-9.]+|null|\{|\[))re");
    std::vector<std::string> pairs;
    for (auto it = std::sregex_iterator(sJson.begin(), sJson.end(), pair);
         it != std::sregex_iterator(); ++it)
        pairs.push_back((*it)[1].str() + "=" + (*it)[2].str());
    return pairs;
}

// Random 8-bit layers; the writer quantises them to the file's depth.
std::vector<cv::Mat> RandomLayers(int nLayers, int nWidth, int nHeight, std::uint64_t nSeed) {
    // Seeded, so every run writes the same layers for a given seed.
    cv::RNG rng(nSeed);
    std::vector<cv::Mat> layers;
    for (int l = 0; l < nLayers; ++l) {
        cv::Mat layer(nHeight, nWidth, CV_8UC1);
        // The upper bound 256 is exclusive, so each dot takes a value from 0 to 255.
        rng.fill(layer, cv::RNG::UNIFORM, 0, 256);
        layers.push_back(layer);
    }
    return layers;
}

// The options go to the tool, while rect, nWindow, nLimit and pszInks go straight to the
// inspector. When an option is left out, its field must hold the tool's default for the two
// results to match: the whole 70 x 90 job, window 1, limit 300, inks CMYK.
struct RegionCase {
    const char* name;
    unsigned nColorBit;
    int nLayers;
    std::vector<std::string> options; // after "info FILE --json"
    DotRect rect;
    int nWindow;
    int nLimit;
    const char* pszInks;
};

// Makes test output show the case name instead of the struct's bytes.
void PrintTo(const RegionCase& c, std::ostream* os) {
    *os << c.name;
}

class InfoRegionTest : public CliFixture, public testing::WithParamInterface<RegionCase> {};

TEST_P(InfoRegionTest, FiguresAreTheInspectorsForTheSameRectangle) {
    const RegionCase& c = GetParam();
    WritePrn("job.prn", RandomLayers(c.nLayers, 70, 90, 7), c.nColorBit, 600, 300);
    std::vector<std::string> args{"info", "job.prn", "--json"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliResult r = Run(args);
    ASSERT_EQ(r.nStatus, 0) << r.sErr;

    // The expected figures come from the file as read back, so they use the same quantised layers
    // the tool reads, not the 8-bit ones written.
    InspectedJob job;
    int nColor = 0, nBits = 0;
    CPrnFile prnFile;
    ASSERT_TRUE(
        prnFile.Read(CString(PathOf("job.prn")), nColor, nBits, job.nDpiX, job.nDpiY, job.layers));
    job.nColorBit = static_cast<unsigned>(nBits);
    std::string sWhy;
    const std::optional<SelectionStats> stats =
        MeasureSelection(job, c.rect, c.nWindow, c.nLimit, &sWhy);
    ASSERT_TRUE(stats) << sWhy;
    const std::string sExpected = StatsAsJson(*stats, *InkOrder::Parse(c.pszInks));

    const std::string sKey = "\"region_stats\": ";
    const std::size_t nAt = r.sOut.find(sKey);
    ASSERT_NE(nAt, std::string::npos) << r.sOut;
    // Everything after the key is compared, so this holds only while region_stats is the last
    // entry of the tool's JSON.
    EXPECT_EQ(KeyValues(r.sOut.substr(nAt + sKey.size())), KeyValues(sExpected)) << r.sOut;

    // The text names the same figures, line by line as the inspector shows them.
    args.erase(args.begin() + 2);
    const CliResult text = Run(args);
    ASSERT_EQ(text.nStatus, 0) << text.sErr;
    const std::string sLines = StatsAsText(*stats, *InkOrder::Parse(c.pszInks));
    // Walks sLines one newline-ended line at a time. Each line must appear in the output indented
    // by two spaces. A last line with no newline is never checked.
    for (std::size_t n = 0, e; (e = sLines.find('\n', n)) != std::string::npos; n = e + 1)
        EXPECT_TRUE(Contains(text.sOut, "  " + sLines.substr(n, e - n) + "\n"))
            << sLines.substr(n, e - n) << "\n"
            << text.sOut;
}

// ClippedRegionFourBit asks for 50,70,100,100 on a 70 x 90 job and still succeeds, so both sides
// clip the rectangle. TwoLayersEightBit pairs a 1 x 1 region with the widest window, 101.
INSTANTIATE_TEST_SUITE_P(
    Cases, InfoRegionTest,
    testing::Values(
        RegionCase{"WholeJobByDefault", 1, 4, {"--window", "1"}, {0, 0, 70, 90}, 1, 300, "CMYK"},
        RegionCase{"RegionWindow11",
                   1,
                   4,
                   {"--region", "5,7,40,60", "--window", "11"},
                   {5, 7, 40, 60},
                   11,
                   300,
                   "CMYK"},
        RegionCase{"ClippedRegionFourBit",
                   4,
                   4,
                   {"--region", "50,70,100,100", "--window", "5", "--tac-limit", "250"},
                   {50, 70, 100, 100},
                   5,
                   250,
                   "CMYK"},
        RegionCase{"SixLayersAndTheirFirstFour",
                   2,
                   6,
                   {"--region", "0,0,70,45", "--tac-limit", "420", "--inks", "KCMY"},
                   {0, 0, 70, 45},
                   1,
                   420,
                   "KCMY"},
        RegionCase{"TwoLayersEightBit",
                   8,
                   2,
                   {"--region", "10,10,1,1", "--window", "101"},
                   {10, 10, 1, 1},
                   101,
                   300,
                   "CMYK"}),
    [](const testing::TestParamInfo<RegionCase>& info) { return std::string(info.param.name); });

TEST_F(InfoRegionTest, InkOrderNamesTheLayersOfTheCoverageTable) {
    // The inks are given in lower case here. The coverage lines must name the roles in that order.
    WritePrn("known.prn", KnownLayers(), 8);
    const CliResult r = Run({"info", "known.prn", "--inks", "kcym"});
    ASSERT_EQ(r.nStatus, 0) << r.sErr;
    for (const char* pPart :
         {"100.00 %    black", "50.00 %    cyan", "50.00 %    yellow", "100.00 %    magenta"})
        EXPECT_TRUE(Contains(r.sOut, pPart)) << pPart << "\n" << r.sOut;
    // Without --region, the text has no region section.
    EXPECT_FALSE(Contains(r.sOut, "region statistics")) << r.sOut;
    const CliResult json = Run({"info", "known.prn", "--inks", "KCYM", "--json"});
    // With KCYM, layer 0 gets the role black in the JSON.
    EXPECT_TRUE(Contains(json.sOut, "\"index\": 0,\n      \"role\": \"black\"")) << json.sOut;
}

// nStatus is the expected exit code. pszMessage only needs to appear somewhere in stderr.
struct RefusalCase {
    const char* name;
    std::vector<std::string> options;
    int nStatus;
    const char* pszMessage;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class InfoRegionRefusalTest : public CliFixture, public testing::WithParamInterface<RefusalCase> {};

TEST_P(InfoRegionRefusalTest, SaysWhatIsWrong) {
    const RefusalCase& c = GetParam();
    WritePrn("known.prn", KnownLayers(), 8); // 4 layers of 4 x 2 dots
    std::vector<std::string> args{"info", "known.prn"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliResult r = Run(args);
    EXPECT_EQ(r.nStatus, c.nStatus) << r.sErr;
    EXPECT_TRUE(Contains(r.sErr, c.pszMessage)) << r.sErr;
}

// Options that cannot be parsed exit with 2. Options that parse but do not fit this job exit with
// 1. With 4 layers the limit tops out at 400 %, so 401 fails. A region starting at x = 4 on a job
// 4 dots wide covers no dot.
INSTANTIATE_TEST_SUITE_P(
    Options, InfoRegionRefusalTest,
    testing::Values(
        RefusalCase{"EvenWindow", {"--window", "4"}, 2, "--window: expected an odd number"},
        RefusalCase{"WindowAbove101", {"--window", "103"}, 2, "from 1 to 101"},
        RefusalCase{"ThreeRegionNumbers", {"--region", "1,2,3"}, 2, "expected X,Y,WIDTH,HEIGHT"},
        RefusalCase{"NegativeRegion", {"--region", "-1,0,2,2"}, 2, "--region x"},
        RefusalCase{"EmptyRegion", {"--region", "0,0,0,2"}, 2, "--region width"},
        RefusalCase{"ZeroLimit", {"--tac-limit", "0"}, 2, "--tac-limit"},
        RefusalCase{"LimitAboveTheLayers",
                    {"--tac-limit", "401"},
                    1,
                    "--tac-limit 401 % is above the 400 %"},
        RefusalCase{"RegionOutsideTheJob",
                    {"--region", "4,0,2,2"},
                    1,
                    "--region 4,0,2,2: the region lies outside the job of 4 x 2 dots"},
        RefusalCase{"InksWithALetterTwice", {"--inks", "CMYC"}, 2, "--inks"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

} // namespace
