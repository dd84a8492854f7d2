// tintarium-cli diff beyond the changed dots: each plate's offset and the dots changed after it
// against a plain reference over every shift, moves under --shift, tone under --window, the
// rectangle of --region, padding that never counts, and the map of -o.
#include "CliFixture.h"
#include "DiffJobs.h"
#include "prn/DotCodes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::uint8_t TopValue(unsigned nBits) {
    return DotCodes::ReadBackValue(nBits, DotCodes::MaxCode(nBits));
}

// Dot (x, y) of the plate as ink x 255 / largest code; blank outside the job.
int InkKey(const DiffJob& j, std::size_t l, int x, int y) {
    if (l >= j.layers.size() || x < 0 || y < 0 || y >= j.layers[l].rows || x >= j.layers[l].cols)
        return 0;
    const unsigned nMax = DotCodes::MaxCode(j.nBits);
    return DotCodes::CodeOfDot(j.nBits, j.layers[l].at<std::uint8_t>(y, x)) * (255 / nMax);
}

// The dots (x, y), over every place either job reaches, where A's dot differs from B's dot at
// (x + dx, y + dy).
std::uint64_t ReferenceChangedAfter(const DiffJob& a, const DiffJob& b, std::size_t l, int dx,
                                    int dy) {
    const int nWidth = std::max(a.layers[0].cols, b.layers[0].cols);
    const int nHeight = std::max(a.layers[0].rows, b.layers[0].rows);
    std::uint64_t n = 0;
    for (int y = -20; y < nHeight + 20; ++y)
        for (int x = -20; x < nWidth + 20; ++x)
            n += InkKey(a, l, x, y) != InkKey(b, l, x + dx, y + dy);
    return n;
}

// B as A moved by (dx, dy) on plate nPlate (B's dot x + dx, y + dy is A's x, y), what enters
// from outside A filled with noise of seed nSeed, and nFlips dots flipped after.
DiffJob Moved(const DiffJob& a, std::size_t nPlate, int dx, int dy, int nFlips, unsigned nBitsB,
              std::uint64_t nSeed) {
    DiffJob b = RandomDiffJob(nBitsB, static_cast<int>(a.layers.size()), a.layers[0].cols,
                              a.layers[0].rows, nSeed);
    for (std::size_t l = 0; l < a.layers.size(); ++l)
        for (int y = 0; y < a.layers[l].rows; ++y)
            for (int x = 0; x < a.layers[l].cols; ++x) {
                const int sx = l == nPlate ? x - dx : x, sy = l == nPlate ? y - dy : y;
                if (sx < 0 || sy < 0 || sx >= a.layers[l].cols || sy >= a.layers[l].rows) continue;
                // A's ink at B's depth (the depths divide one another's largest codes here).
                const int nKey = InkKey(a, l, sx, sy);
                const unsigned nMax = DotCodes::MaxCode(nBitsB);
                b.layers[l].at<std::uint8_t>(y, x) =
                    DotCodes::ReadBackValue(nBitsB, static_cast<unsigned>(nKey) / (255 / nMax));
            }
    cv::RNG rng(nSeed + 1);
    for (int n = 0; n < nFlips; ++n) {
        std::uint8_t& v = b.layers[nPlate].at<std::uint8_t>(rng.uniform(0, a.layers[0].rows),
                                                            rng.uniform(0, a.layers[0].cols));
        v = v == 0 ? TopValue(nBitsB) : 0;
    }
    return b;
}

struct OffsetCase {
    const char* pszName;
    unsigned nBitsA, nBitsB;
    int nWidth, nHeight;
    int dx, dy;
    int nFlips;
};

const OffsetCase kOffsetCases[] = {
    {"one_bit_right_3", 1, 1, 90, 40, 3, 0, 0},
    {"one_bit_up_left_with_flips", 1, 1, 131, 50, -5, -2, 6},
    {"one_bit_wide_shift", 1, 1, 70, 60, 16, -16, 3},
    {"eight_bit_down_1", 8, 8, 45, 30, 0, 1, 4},
    {"two_against_eight_bits", 2, 8, 50, 33, -1, 4, 2},
    {"unshifted_with_flips", 1, 1, 64, 40, 0, 0, 9},
};

class DiffOffsetTest : public CliFixture, public testing::WithParamInterface<OffsetCase> {};

TEST_P(DiffOffsetTest, FindsTheShiftAndCountsWhatChangedAfterIt) {
    const OffsetCase& c = GetParam();
    const DiffJob a = RandomDiffJob(c.nBitsA, 3, c.nWidth, c.nHeight, 11);
    const DiffJob b = Moved(a, 1, c.dx, c.dy, c.nFlips, c.nBitsB, 12);
    WritePrn("a.prn", a.layers, a.nBits);
    WritePrn("b.prn", b.layers, b.nBits);
    const CliResult r = Run({"diff", "a.prn", "b.prn", "--json"});
    ASSERT_EQ(r.nStatus, c.dx == 0 && c.dy == 0 && c.nFlips == 0 ? 0 : 1) << r.sOut << r.sErr;
    const std::regex plate("\"layer\": ([0-9]+), \"changed_dots\": ([0-9]+).*?\"offset\": "
                           "\\[(-?[0-9]+), (-?[0-9]+)\\], \"changed_after_offset\": ([0-9]+)");
    int nPlates = 0;
    for (std::sregex_iterator it(r.sOut.begin(), r.sOut.end(), plate), end; it != end; ++it) {
        const std::size_t l = std::stoul((*it)[1]);
        const int dx = std::stoi((*it)[3]), dy = std::stoi((*it)[4]);
        SCOPED_TRACE("plate " + std::to_string(l));
        EXPECT_EQ(std::stoull((*it)[2]), ReferenceChangedAfter(a, b, l, 0, 0));
        if (l == 1) {
            EXPECT_EQ(dx, c.dx);
            EXPECT_EQ(dy, c.dy);
        } else {
            EXPECT_EQ(dx, 0);
            EXPECT_EQ(dy, 0);
        }
        EXPECT_EQ(std::stoull((*it)[5]), ReferenceChangedAfter(a, b, l, dx, dy));
        ++nPlates;
    }
    EXPECT_EQ(nPlates, 3) << r.sOut;
}

INSTANTIATE_TEST_SUITE_P(Shifts, DiffOffsetTest, testing::ValuesIn(kOffsetCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST_F(DiffOffsetTest, APlateMovedWithinItsMarginHasNothingChangedAfterItsOffset) {
    // Ink only inside a blank margin of 20 dots: moved by 3 dots, nothing leaves or enters.
    DiffJob a = RandomDiffJob(1, 4, 80, 60, 61);
    for (cv::Mat& layer : a.layers) {
        cv::Mat inside = layer(cv::Rect(20, 20, 40, 20)).clone();
        layer.setTo(0);
        inside.copyTo(layer(cv::Rect(20, 20, 40, 20)));
    }
    DiffJob b = a;
    b.layers[2] = cv::Mat(60, 80, CV_8UC1, cv::Scalar(0));
    a.layers[2](cv::Rect(0, 0, 77, 60)).copyTo(b.layers[2](cv::Rect(3, 0, 77, 60)));
    WritePrn("a.prn", a.layers, 1);
    WritePrn("b.prn", b.layers, 1);
    const CliResult r = Run({"diff", "a.prn", "b.prn", "--json"});
    EXPECT_EQ(r.nStatus, 1);
    const std::regex plate2(
        "\"layer\": 2, \"changed_dots\": [1-9][0-9]*, .*?\"offset\": \\[3, 0\\], "
        "\"changed_after_offset\": 0,");
    EXPECT_TRUE(std::regex_search(r.sOut, plate2)) << r.sOut;
}

class DiffToleranceTest : public CliFixture {
protected:
    static cv::Mat Blank(int nWidth, int nHeight) {
        return cv::Mat(nHeight, nWidth, CV_8UC1, cv::Scalar(0));
    }
    static std::uint64_t Number(const std::string& sJson, const std::string& sKey) {
        std::smatch m;
        const std::regex key("\"" + sKey + "\": ([0-9]+)");
        return std::regex_search(sJson, m, key) ? std::stoull(m[1]) : ~0ull;
    }
};

TEST_F(DiffToleranceTest, TextMovedByTwoDotsIsAMoveUnderShiftTwo) {
    // A block of "text" moved two dots right, and elsewhere a real change.
    cv::Mat a = Blank(120, 60), b = Blank(120, 60);
    cv::Mat text = RandomDiffJob(1, 1, 14, 9, 3).layers[0];
    text.copyTo(a(cv::Rect(10, 10, 14, 9)));
    text.copyTo(b(cv::Rect(12, 10, 14, 9)));
    b(cv::Rect(80, 40, 5, 3)).setTo(255);
    WritePrn("a.prn", {a}, 1);
    WritePrn("b.prn", {b}, 1);
    const std::uint64_t nTextChanges = static_cast<std::uint64_t>(
        cv::countNonZero(a(cv::Rect(0, 0, 60, 30)) != b(cv::Rect(0, 0, 60, 30))));

    const CliResult plain = Run({"diff", "a.prn", "b.prn", "--json"});
    EXPECT_EQ(plain.nStatus, 1);
    EXPECT_EQ(Number(plain.sOut, "changed_dots"), nTextChanges + 15) << plain.sOut;
    EXPECT_EQ(Number(plain.sOut, "moved_dots"), 0u);

    const CliResult shifted = Run({"diff", "a.prn", "b.prn", "--json", "--shift", "2"});
    EXPECT_EQ(shifted.nStatus, 1) << shifted.sOut;
    EXPECT_EQ(Number(shifted.sOut, "changed_dots"), 15u) << shifted.sOut;
    EXPECT_EQ(Number(shifted.sOut, "moved_dots"), nTextChanges);
    EXPECT_NE(shifted.sOut.find("\"moved\": [2, 0]"), std::string::npos) << shifted.sOut;
    // Too small a tolerance finds no move.
    const CliResult one = Run({"diff", "a.prn", "b.prn", "--json", "--shift", "1"});
    EXPECT_EQ(Number(one.sOut, "moved_dots"), 0u) << one.sOut;

    // With the move alone the jobs are the same under --shift.
    cv::Mat movedOnly = Blank(120, 60);
    text.copyTo(movedOnly(cv::Rect(12, 10, 14, 9)));
    WritePrn("b.prn", {movedOnly}, 1);
    const CliResult same = Run({"diff", "a.prn", "b.prn", "--shift", "2"});
    EXPECT_EQ(same.nStatus, 0) << same.sOut;
    EXPECT_NE(same.sOut.find("dots moved by 2,0"), std::string::npos) << same.sOut;
}

TEST_F(DiffToleranceTest, ADifferentScreenOfTheSameToneIsTheSameUnderAToneWindow) {
    // Two screens of 50 % (a checkerboard and its inverse) inside a blank margin, and a patch of
    // B a quarter darker where asked.
    const auto screened = [](bool bInverse, bool bDarkPatch) {
        cv::Mat m(60, 70, CV_8UC1, cv::Scalar(0));
        for (int y = 12; y < 48; ++y)
            for (int x = 12; x < 58; ++x)
                m.at<std::uint8_t>(y, x) = ((x + y) % 2 == 0) != bInverse ? 255 : 0;
        if (bDarkPatch) m(cv::Rect(20, 20, 12, 12)).setTo(255);
        return m;
    };
    WritePrn("a.prn", {screened(false, false)}, 1);
    WritePrn("b.prn", {screened(true, false)}, 1);
    EXPECT_EQ(Run({"diff", "a.prn", "b.prn"}).nStatus, 1);
    const CliResult same = Run({"diff", "a.prn", "b.prn", "--window", "11", "--tone", "2"});
    EXPECT_EQ(same.nStatus, 0) << same.sOut;
    WritePrn("b.prn", {screened(true, true)}, 1);
    const CliResult darker =
        Run({"diff", "a.prn", "b.prn", "--window", "11", "--tone", "2", "--json"});
    EXPECT_EQ(darker.nStatus, 1) << darker.sOut;
    EXPECT_EQ(Number(darker.sOut, "region_count"), 1u) << darker.sOut;
}

struct ToneCase {
    const char* pszName;
    unsigned nBitsA, nBitsB;
    int nSide;
    const char* pszTone;
    int nTonePoints; // the same, in whole points
};

const ToneCase kToneCases[] = {
    {"one_bit_window_3", 1, 1, 3, "10", 10},  {"one_bit_window_11", 1, 1, 11, "4", 4},
    {"eight_bit_window_5", 8, 8, 5, "3", 3},  {"two_against_four_bits_window_7", 2, 4, 7, "5", 5},
    {"boundary_of_a_ninth", 1, 1, 3, "0", 0},
};

class DiffToneTest : public CliFixture, public testing::WithParamInterface<ToneCase> {};

TEST_P(DiffToneTest, CountsTheDotsAPlainWindowMeanFindsChanged) {
    const ToneCase& c = GetParam();
    const DiffJob a = RandomDiffJob(c.nBitsA, 2, 41, 23, 71),
                  b = RandomDiffJob(c.nBitsB, 2, 37, 26, 72);
    WritePrn("a.prn", a.layers, a.nBits);
    WritePrn("b.prn", b.layers, b.nBits);
    const CliResult r = Run({"diff", "a.prn", "b.prn", "--json", "--window",
                             std::to_string(c.nSide), "--tone", c.pszTone});
    // Each dot's window over the compared area (the larger job's), dots outside a job blank; a
    // change where the means differ by more than the tolerance: in whole numbers, where
    // |sum of A's inks - sum of B's| x 100 > points x full ink x dots.
    const int nWidth = 41, nHeight = 26, nHalf = c.nSide / 2;
    std::vector<std::uint64_t> expected;
    for (std::size_t l = 0; l < 2; ++l) {
        std::uint64_t n = 0;
        for (int y = 0; y < nHeight; ++y)
            for (int x = 0; x < nWidth; ++x) {
                std::int64_t nSum = 0, nDots = 0;
                for (int v = std::max(0, y - nHalf); v <= std::min(nHeight - 1, y + nHalf); ++v)
                    for (int u = std::max(0, x - nHalf); u <= std::min(nWidth - 1, x + nHalf);
                         ++u) {
                        nSum += InkKey(a, l, u, v) - InkKey(b, l, u, v);
                        ++nDots;
                    }
                n += std::llabs(nSum) * 100 > std::int64_t{c.nTonePoints} * 255 * nDots;
            }
        expected.push_back(n);
    }
    const std::regex plate("\"layer\": ([0-9]+), \"changed_dots\": ([0-9]+)");
    std::vector<std::uint64_t> got;
    for (std::sregex_iterator it(r.sOut.begin(), r.sOut.end(), plate), end; it != end; ++it)
        got.push_back(std::stoull((*it)[2]));
    EXPECT_EQ(got, expected) << r.sOut << r.sErr;
}

INSTANTIATE_TEST_SUITE_P(Windows, DiffToneTest, testing::ValuesIn(kToneCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST_F(DiffToleranceTest, PaddingBitsBeyondTheDotsNeverCount) {
    const DiffJob a = RandomDiffJob(1, 3, 37, 12, 21);
    WritePrn("a.prn", a.layers, 1);
    std::ifstream in(PathOf("a.prn"), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string s = bytes.str();
    PrnHeader h{};
    std::memcpy(&h, s.data(), sizeof h);
    // Every bit after the 37th dot of every slot set, in both layouts the reader meets.
    for (std::size_t slot = 0; slot < std::size_t{h.nHeight} * h.nColor; ++slot) {
        char* p = s.data() + kPrnHeaderSize + slot * h.nLineBytes;
        p[4] = static_cast<char>(p[4] | 0x07);
        for (std::uint32_t i = 5; i < h.nLineBytes; ++i)
            p[i] = static_cast<char>(0xFF);
    }
    WriteBytes("b.prn", s);
    const CliResult r = Run({"diff", "a.prn", "b.prn"});
    EXPECT_EQ(r.nStatus, 0) << r.sOut << r.sErr;
}

TEST_F(DiffToleranceTest, AChangeOnLayerSixOfEightIsOnThatPlateAlone) {
    DiffJob a = RandomDiffJob(2, 8, 33, 21, 31), b = a;
    b.layers[6] = b.layers[6].clone();
    b.layers[6](cv::Rect(4, 5, 3, 2)).setTo(255 - 85);
    WritePrn("a.prn", a.layers, 2);
    WritePrn("b.prn", b.layers, 2);
    const CliResult r = Run({"diff", "a.prn", "b.prn", "--json"});
    EXPECT_EQ(r.nStatus, 1);
    const std::regex plate("\"layer\": ([0-9]+), \"changed_dots\": ([0-9]+)");
    for (std::sregex_iterator it(r.sOut.begin(), r.sOut.end(), plate), end; it != end; ++it) {
        const std::uint64_t nExpected =
            (*it)[1] == "6"
                ? static_cast<std::uint64_t>(cv::countNonZero(a.layers[6] != b.layers[6]))
                : 0;
        EXPECT_EQ(std::stoull((*it)[2]), nExpected) << (*it)[0];
    }
}

TEST_F(DiffToleranceTest, ARegionComparesOnlyItsRectangleInTheJobsPlaces) {
    cv::Mat a = RandomDiffJob(8, 1, 80, 50, 41).layers[0], b = a.clone();
    b.at<std::uint8_t>(5, 6) ^= 1;   // outside the rectangle
    b.at<std::uint8_t>(30, 40) ^= 1; // inside
    WritePrn("a.prn", {a}, 8);
    WritePrn("b.prn", {b}, 8);
    EXPECT_EQ(Run({"diff", "a.prn", "b.prn", "--region", "20,20,10,5"}).nStatus, 0);
    const CliResult inside = Run({"diff", "a.prn", "b.prn", "--region", "20,20,30,20", "--json"});
    EXPECT_EQ(inside.nStatus, 1);
    EXPECT_NE(inside.sOut.find("{\"x\": 40, \"y\": 30, \"w\": 1, \"h\": 1"), std::string::npos)
        << inside.sOut;
    EXPECT_EQ(Run({"diff", "a.prn", "b.prn", "--region", "100,0,5,5"}).nStatus, 2);
}

TEST_F(DiffToleranceTest, TheMapKeepsOneChangedDotVisibleAtAnyReduction) {
    DiffJob a = RandomDiffJob(1, 4, 400, 300, 51);
    for (cv::Mat& layer : a.layers)
        layer(cv::Rect(200, 100, 50, 50)).setTo(0);
    DiffJob b = a;
    b.layers[3] = b.layers[3].clone();
    b.layers[3].at<std::uint8_t>(123, 217) = 255; // ink only in B
    WritePrn("a.prn", a.layers, 1);
    WritePrn("b.prn", b.layers, 1);
    for (const char* pszFit : {"40x30", "7x5"}) {
        SCOPED_TRACE(pszFit);
        const CliResult r = Run({"diff", "a.prn", "b.prn", "-o", "map.png", "--fit", pszFit});
        EXPECT_EQ(r.nStatus, 1) << r.sErr;
        const cv::Mat map = cv::imread(PathOf("map.png"), cv::IMREAD_COLOR);
        ASSERT_FALSE(map.empty());
        int nPainted = 0;
        for (int y = 0; y < map.rows; ++y)
            for (int x = 0; x < map.cols; ++x) {
                const cv::Vec3b c = map.at<cv::Vec3b>(y, x);
                if (c[0] == c[1] && c[1] == c[2]) {
                    EXPECT_GE(c[0], 192); // A faded to light grey
                    continue;
                }
                ++nPainted;
                EXPECT_EQ(x, 217 * map.cols / 400);
                EXPECT_EQ(y, 123 * map.rows / 300);
                EXPECT_EQ(c, cv::Vec3b(230, 100, 30)); // blue, as B, G, R
            }
        EXPECT_EQ(nPainted, 1);
    }
    // At the jobs' own size the changed dot is its own pixel.
    ASSERT_EQ(Run({"diff", "a.prn", "b.prn", "-o", "full.png"}).nStatus, 1);
    const cv::Mat full = cv::imread(PathOf("full.png"), cv::IMREAD_COLOR);
    ASSERT_EQ(full.size(), cv::Size(400, 300));
    EXPECT_EQ(full.at<cv::Vec3b>(123, 217), cv::Vec3b(230, 100, 30));
    EXPECT_EQ(full.at<cv::Vec3b>(123, 218)[0], full.at<cv::Vec3b>(123, 218)[2]);
    EXPECT_EQ(Run({"diff", "a.prn", "b.prn", "-o", "map.xyz"}).nStatus, 2);
    EXPECT_EQ(Run({"diff", "a.prn", "b.prn", "--fit", "10x10"}).nStatus, 2);
}

} // namespace
