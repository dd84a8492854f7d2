// tintarium-cli diff on generated pairs: the exit status as cmp has it, the header differences,
// and each plate's changed dots against a plain dot-by-dot reference.
#include "CliFixture.h"
#include "DiffJobs.h"
#include "prn/DotCodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

// The changed dots of each plate, dot by dot: codes compared in ink, a dot only one job has
// changed when inked.
std::vector<std::uint64_t> ReferenceDiffChanges(const DiffJob& a, const DiffJob& b) {
    // One count per plate of whichever job has more plates, starting at zero, so a plate that only
    // one job has still gets an entry.
    const std::size_t nPlates = std::max(a.layers.size(), b.layers.size());
    std::vector<std::uint64_t> changed(nPlates, 0);
    // Gives -1 for a dot outside the job, meaning a missing plate or a place beyond its rows or
    // columns. Otherwise it gives the dot's code at that job's depth.
    const auto code = [](const DiffJob& j, std::size_t l, int x, int y) -> int {
        if (l >= j.layers.size() || y >= j.layers[l].rows || x >= j.layers[l].cols) return -1;
        return DotCodes::CodeOfDot(j.nBits, j.layers[l].at<std::uint8_t>(y, x));
    };
    // The compared area is the larger width and the larger height of plate 0. Both jobs must
    // therefore have at least one layer.
    const int nWidth = std::max(a.layers[0].cols, b.layers[0].cols);
    const int nHeight = std::max(a.layers[0].rows, b.layers[0].rows);
    for (std::size_t l = 0; l < nPlates; ++l)
        for (int y = 0; y < nHeight; ++y)
            for (int x = 0; x < nWidth; ++x) {
                const int ca = code(a, l, x, y), cb = code(b, l, x, y);
                // A place neither job reaches is not compared at all.
                if (ca < 0 && cb < 0) continue;
                // A dot only one job has counts when its code is nonzero, since the max of -1 and
                // the code is the code. Dots both jobs have are compared as ink by
                // cross-multiplying each code by the other job's largest code, which avoids
                // division. For example, if the largest codes are 3 and 255, code 1 against code
                // 85 is the same ink.
                if (ca < 0 || cb < 0)
                    changed[l] += std::max(ca, cb) > 0;
                else
                    changed[l] += static_cast<unsigned>(ca) * DotCodes::MaxCode(b.nBits) !=
                                  static_cast<unsigned>(cb) * DotCodes::MaxCode(a.nBits);
            }
    return changed;
}

// A named pair of jobs, with the exit status and header difference count that diff should report
// for them.
struct DiffCase {
    const char* pszName;
    std::function<std::pair<DiffJob, DiffJob>()> make;
    // 0 when the jobs are the same and 1 when they differ, as cmp reports.
    int nStatus;
    std::size_t nDifferences; // header differences
};

// Cloning the plate first detaches it from any buffer it shares with the caller's job. A blank dot
// becomes the top read-back value, and any inked dot becomes blank.
DiffJob WithDotFlipped(DiffJob job, std::size_t l, int x, int y) {
    job.layers[l] = job.layers[l].clone();
    std::uint8_t& v = job.layers[l].at<std::uint8_t>(y, x);
    v = v == 0 ? DotCodes::ReadBackValue(job.nBits, DotCodes::MaxCode(job.nBits)) : 0;
    return job;
}

const DiffCase kDiffCases[] = {
    {"identical",
     [] {
         // The same seed and arguments give identical jobs: status 0 and no header differences.
         return std::pair{RandomDiffJob(1, 4, 37, 23, 1), RandomDiffJob(1, 4, 37, 23, 1)};
     },
     0, 0},
    {"one_dot_on_plate_2",
     [] {
         // Only the dot at x 30, y 11 on plate 2 differs, so the headers match but the status is
         // 1.
         return std::pair{RandomDiffJob(1, 4, 37, 23, 1),
                          WithDotFlipped(RandomDiffJob(1, 4, 37, 23, 1), 2, 30, 11)};
     },
     1, 0},
    {"rectangle_on_plate_0",
     [] {
         DiffJob a = RandomDiffJob(8, 4, 40, 30, 2), b = RandomDiffJob(8, 4, 40, 30, 2);
         b.layers[0] = b.layers[0].clone();
         // Sets a 10 by 7 rectangle at (5, 6) to the byte 17, leaving plate 0 of a as it was.
         b.layers[0](cv::Rect(5, 6, 10, 7)).setTo(17);
         return std::pair{a, b};
     },
     1, 0},
    {"different_sizes",
     [] {
         // Width and height both differ, which gives two header differences. The reference then
         // compares over the 33 by 20 union.
         return std::pair{RandomDiffJob(2, 3, 30, 20, 3), RandomDiffJob(2, 3, 33, 18, 4)};
     },
     1, 2},
    {"different_depths_equal_ink",
     [] {
         // The bytes stay the same while only the depth changes. The status of 1 and the single
         // header difference come from the depth alone.
         DiffJob a = RandomDiffJob(2, 4, 25, 19, 5), b = a;
         b.nBits = 8;
         for (cv::Mat& layer : b.layers)
             layer = layer.clone(); // 2-bit codes c read back as c x 85: at 8 bits the same ink
         return std::pair{a, b};
     },
     1, 1},
    {"a_layer_only_in_b",
     [] {
         // Plate 4 exists only in b, so the layer count is the one header difference. The
         // reference counts every inked dot of that plate as changed.
         DiffJob a = RandomDiffJob(1, 4, 30, 10, 6), b = a;
         b.layers.push_back(RandomDiffJob(1, 1, 30, 10, 7).layers[0]);
         return std::pair{a, b};
     },
     1, 1},
    {"resolution_alone",
     [] {
         DiffJob a = RandomDiffJob(4, 2, 20, 10, 8), b = a;
         // WritePrn receives nDpi for both axes, so a resolution change alone makes two header
         // differences.
         b.nDpi = 600;
         return std::pair{a, b};
     },
     1, 2},
};

class DiffCommandTest : public CliFixture, public testing::WithParamInterface<DiffCase> {};

TEST_P(DiffCommandTest, CountsWhatChangedPlateByPlate) {
    const DiffCase& c = GetParam();
    const auto [a, b] = c.make();
    // The same resolution is written horizontally and vertically.
    WritePrn("a.prn", a.layers, a.nBits, a.nDpi, a.nDpi);
    WritePrn("b.prn", b.layers, b.nBits, b.nDpi, b.nDpi);
    const CliResult r = Run({"diff", "a.prn", "b.prn", "--json"});
    EXPECT_EQ(r.nStatus, c.nStatus) << r.sOut << r.sErr;
    EXPECT_NE(r.sOut.find(c.nStatus == 0 ? "\"identical\": true" : "\"identical\": false"),
              std::string::npos)
        << r.sOut;
    // The header differences, one string each.
    const std::size_t nOpen = r.sOut.find("\"differences\": [");
    // The substring runs from the differences key up to the first ']'. It holds the key's own two
    // quotes plus two per difference string, so one difference gives 4. This assumes the strings
    // contain neither quotes nor ']'.
    const std::size_t nClose = r.sOut.find(']', nOpen);
    const std::string sDifferences = r.sOut.substr(nOpen, nClose - nOpen);
    EXPECT_EQ(static_cast<std::size_t>(std::count(sDifferences.begin(), sDifferences.end(), '"')),
              2 + 2 * c.nDifferences)
        << sDifferences;
    const std::vector<std::uint64_t> expected = ReferenceDiffChanges(a, b);
    // The captured layer number is ignored. Counts are compared in output order, so diff must list
    // one entry per plate, in plate order.
    const std::regex plate("\"layer\": ([0-9]+), \"changed_dots\": ([0-9]+)");
    std::vector<std::uint64_t> got;
    for (std::sregex_iterator it(r.sOut.begin(), r.sOut.end(), plate), end; it != end; ++it)
        got.push_back(std::stoull((*it)[2]));
    EXPECT_EQ(got, expected) << r.sOut;
    // Each job's mean ink per plate: codes over the largest code, over the job's own area.
    const auto inkOf = [](const DiffJob& j, std::size_t l) {
        if (l >= j.layers.size()) return 0.0;
        double dSum = 0;
        for (int y = 0; y < j.layers[l].rows; ++y)
            for (int x = 0; x < j.layers[l].cols; ++x)
                dSum += DotCodes::CodeOfDot(j.nBits, j.layers[l].at<std::uint8_t>(y, x));
        return dSum / DotCodes::MaxCode(j.nBits) / j.layers[l].total() * 100;
    };
    // The lazy match ties each ink pair to the nearest preceding layer number.
    const std::regex inks("\"layer\": ([0-9]+),.*?\"ink_a\": ([0-9.]+), \"ink_b\": ([0-9.]+)");
    for (std::sregex_iterator it(r.sOut.begin(), r.sOut.end(), inks), end; it != end; ++it) {
        const std::size_t l = std::stoul((*it)[1]);
        EXPECT_NEAR(std::stod((*it)[2]), inkOf(a, l), 5e-5) << "plate " << l;
        EXPECT_NEAR(std::stod((*it)[3]), inkOf(b, l), 5e-5) << "plate " << l;
    }
    // The text says the same in words.
    const CliResult text = Run({"diff", "a.prn", "b.prn"});
    EXPECT_EQ(text.nStatus, c.nStatus);
    EXPECT_NE(text.sOut.find(c.nStatus == 0 ? "the jobs are the same" : "the jobs differ"),
              std::string::npos)
        << text.sOut;
}

// Each case's name becomes the test name suffix, so names must be unique valid identifiers.
INSTANTIATE_TEST_SUITE_P(Pairs, DiffCommandTest, testing::ValuesIn(kDiffCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

class DiffTroubleTest : public CliFixture {};

// A file that cannot be read, a missing second operand, and an unknown option all give status 2.
// The unreadable file must be named on stderr.
TEST_F(DiffTroubleTest, ARefusedFileOrAWrongCommandLineIsTwo) {
    WritePrn("a.prn", RandomDiffJob(1, 1, 8, 8, 1).layers, 1);
    WriteBytes("damaged.prn", "not a print raster");
    const CliResult damaged = Run({"diff", "a.prn", "damaged.prn"});
    EXPECT_EQ(damaged.nStatus, 2) << damaged.sErr;
    EXPECT_NE(damaged.sErr.find("damaged.prn"), std::string::npos) << damaged.sErr;
    EXPECT_EQ(Run({"diff", "a.prn"}).nStatus, 2);
    EXPECT_EQ(Run({"diff", "a.prn", "a.prn", "--bogus"}).nStatus, 2);
}

} // namespace

namespace {

// Plate 1 of b has a 6 by 4 block and a distant lone dot. The millimetres match 720 dpi, the
// default nDpi; for example, 10 × 25.4 / 720 ≈ 0.353.
TEST_F(DiffTroubleTest, RegionsAreListedLargestFirstWithTheirBoxes) {
    DiffJob a;
    a.nBits = 1;
    a.layers = {cv::Mat(60, 80, CV_8UC1, cv::Scalar(0)), cv::Mat(60, 80, CV_8UC1, cv::Scalar(0))};
    DiffJob b = a;
    b.layers[1] = b.layers[1].clone();
    b.layers[1](cv::Rect(10, 20, 6, 4)).setTo(255); // 24 dots
    b.layers[1].at<std::uint8_t>(55, 70) = 255;     // a lone dot, far from it
    WritePrn("a.prn", a.layers, 1);
    WritePrn("b.prn", b.layers, 1);
    const CliResult r = Run({"diff", "a.prn", "b.prn", "--json"});
    EXPECT_EQ(r.nStatus, 1);
    EXPECT_NE(r.sOut.find("\"region_count\": 2, \"regions\": [{\"x\": 10, \"y\": 20, \"w\": 6, "
                          "\"h\": 4, \"x_mm\": 0.353, \"y_mm\": 0.706, \"w_mm\": 0.212, "
                          "\"h_mm\": 0.141, \"changed_dots\": 24}, {\"x\": 70, \"y\": 55, "
                          "\"w\": 1, \"h\": 1, \"x_mm\": 2.469, \"y_mm\": 1.940, "
                          "\"w_mm\": 0.035, \"h_mm\": 0.035, \"changed_dots\": 1}]"),
              std::string::npos)
        << r.sOut;
    // --regions 1 lists only the largest region, but region_count still reports both.
    const CliResult one = Run({"diff", "a.prn", "b.prn", "--json", "--regions", "1"});
    EXPECT_NE(one.sOut.find("\"region_count\": 2, \"regions\": [{\"x\": 10,"), std::string::npos)
        << one.sOut;
    EXPECT_EQ(one.sOut.find("\"x\": 70"), std::string::npos) << one.sOut;
}

} // namespace
