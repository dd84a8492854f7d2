// Ink coverage: per-layer mean ink and inked share, and the total of layers 0-3, against a plain
// count of every dot, on small odd shapes and on layers of about 2^31 dots.
#include "reduce/InkCoverage.h"
#include "tests/support/Sanitized.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <functional>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace {

// Exact figures from a plain walk over every dot.
struct ReferenceCoverage {
    long double ldMeanInk = 0;
    long double ldInked = 0;
};

ReferenceCoverage CountDots(const cv::Mat& layer) {
    std::uint64_t nInk = 0, nInked = 0;
    for (int y = 0; y < layer.rows; ++y)
        for (int x = 0; x < layer.cols; ++x) {
            nInk += layer.at<std::uint8_t>(y, x);
            nInked += layer.at<std::uint8_t>(y, x) != 0;
        }
    const long double ldDots = static_cast<long double>(layer.total());
    return {nInk / (255.0L * ldDots) * 100, nInked / ldDots * 100};
}

struct ReferenceTotal {
    double dMax = 0;
    long double ldAbove = 0;
};

ReferenceTotal CountTotals(const std::vector<cv::Mat>& layers) {
    unsigned nMax = 0;
    std::uint64_t nAbove = 0;
    for (int y = 0; y < layers[0].rows; ++y)
        for (int x = 0; x < layers[0].cols; ++x) {
            unsigned nSum = 0;
            for (int k = 0; k < 4; ++k)
                nSum += layers[k].at<std::uint8_t>(y, x);
            nMax = std::max(nMax, nSum);
            nAbove += nSum > 765;
        }
    return {nMax * 100.0 / 255.0, nAbove * 100.0L / layers[0].total()};
}

// Within 1e-9 of the exact figure, relative (or absolute for a figure of 0).
void ExpectExact(double dActual, long double ldExact, const char* pWhat) {
    const long double ldTolerance = std::max(1e-9L * ldExact, 1e-12L);
    EXPECT_NEAR(dActual, static_cast<double>(ldExact), static_cast<double>(ldTolerance)) << pWhat;
}

cv::Mat Random(int nRows, int nCols, unsigned nSeed, int nLow = 0, int nHigh = 256) {
    cv::Mat m(nRows, nCols, CV_8UC1);
    cv::RNG rng(nSeed);
    rng.fill(m, cv::RNG::UNIFORM, nLow, nHigh);
    return m;
}

struct LayerCase {
    const char* pName;
    std::function<cv::Mat()> make;
};

class MeasureLayersTest : public ::testing::TestWithParam<LayerCase> {};

TEST_P(MeasureLayersTest, MatchesAPlainCountOfEveryDot) {
    const cv::Mat layer = GetParam().make();
    const std::vector<LayerCoverage> coverage = MeasureLayers({layer});
    ASSERT_EQ(coverage.size(), 1u);
    const ReferenceCoverage ref = CountDots(layer);
    ExpectExact(coverage[0].dMeanInkPercent, ref.ldMeanInk, "mean ink");
    ExpectExact(coverage[0].dInkedPercent, ref.ldInked, "inked share");
}

const LayerCase kLayerCases[] = {
    {"NoInk", [] { return cv::Mat(3, 5, CV_8UC1, cv::Scalar(0)); }},
    {"FullInk", [] { return cv::Mat(3, 5, CV_8UC1, cv::Scalar(255)); }},
    {"OneDot", [] { return cv::Mat(1, 1, CV_8UC1, cv::Scalar(7)); }},
    {"RandomSmall", [] { return Random(7, 13, 1); }},
    // A row longer than the block summed in 32 bits, all at full ink.
    {"RowLongerThanABlock", [] { return cv::Mat(1, 200003, CV_8UC1, cv::Scalar(255)); }},
    // Enough work to be split across threads, in odd-sized pieces.
    {"SplitAcrossThreads", [] { return Random(1531, 977, 2); }},
    {"TallSingleColumn", [] { return Random(1 << 20, 1, 3, 0, 3); }},
    // A view into a larger image: its rows are not back to back.
    {"ViewWithGaps", [] { return Random(1200, 1500, 4)(cv::Rect(3, 5, 1001, 1100)); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, MeasureLayersTest, ::testing::ValuesIn(kLayerCases),
                         [](const auto& info) { return std::string(info.param.pName); });

TEST(MeasureLayersTest, EmptyOrNon8BitLayersCountAsNoInk) {
    const std::vector<LayerCoverage> coverage =
        MeasureLayers({cv::Mat(), cv::Mat(2, 2, CV_16UC1, cv::Scalar(9))});
    ASSERT_EQ(coverage.size(), 2u);
    for (const LayerCoverage& c : coverage) {
        EXPECT_EQ(c.dMeanInkPercent, 0);
        EXPECT_EQ(c.dInkedPercent, 0);
    }
}

struct TotalCase {
    const char* pName;
    std::function<std::vector<cv::Mat>()> make;
};

class MeasureTotalInkTest : public ::testing::TestWithParam<TotalCase> {};

TEST_P(MeasureTotalInkTest, MatchesAPlainSumOfTheFourInks) {
    const std::vector<cv::Mat> layers = GetParam().make();
    const std::optional<TotalInk> total = MeasureTotalInk(layers);
    ASSERT_TRUE(total);
    const ReferenceTotal ref = CountTotals(layers);
    EXPECT_DOUBLE_EQ(total->dMaxPercent, ref.dMax);
    ExpectExact(total->dAbove300Percent, ref.ldAbove, "share above 300 %");
}

std::vector<cv::Mat> RandomStack(int nRows, int nCols, unsigned nSeed, int nLow) {
    std::vector<cv::Mat> layers;
    for (unsigned k = 0; k < 5; ++k)
        layers.push_back(Random(nRows, nCols, nSeed + k, nLow));
    return layers;
}

const TotalCase kTotalCases[] = {
    // 192 x 4 = 768 is above 300 %, 191 x 4 = 764 is not.
    {"JustAboveAndBelow300",
     [] {
         cv::Mat m = (cv::Mat_<std::uint8_t>(1, 3) << 192, 191, 0);
         return std::vector<cv::Mat>{m, m, m, m};
     }},
    {"RandomSmall", [] { return RandomStack(9, 11, 10, 0); }},
    {"MostlyHeavy", [] { return RandomStack(301, 517, 20, 150); }},
    {"SplitAcrossThreads", [] { return RandomStack(1000, 1311, 30, 120); }},
    {"ViewsWithGaps",
     [] {
         std::vector<cv::Mat> layers = RandomStack(700, 900, 40, 100);
         for (cv::Mat& layer : layers)
             layer = layer(cv::Rect(1, 2, 800, 600));
         return layers;
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, MeasureTotalInkTest, ::testing::ValuesIn(kTotalCases),
                         [](const auto& info) { return std::string(info.param.pName); });

TEST(MeasureTotalInkTest, NeedsFourLayersOfOneSize) {
    const cv::Mat a(2, 3, CV_8UC1, cv::Scalar(1));
    EXPECT_FALSE(MeasureTotalInk({a, a, a}));
    EXPECT_FALSE(MeasureTotalInk({a, a, a, cv::Mat(3, 2, CV_8UC1, cv::Scalar(1))}));
    EXPECT_TRUE(MeasureTotalInk({a, a, a, a}));
}

// A layer of zeros in memory the system maps to its one shared zero page until written, so a
// layer of about 2^31 dots costs only the pages the test inks.
class ZeroMappedLayer {
public:
    ZeroMappedLayer(int nRows, int nCols) : m_nBytes(std::size_t(nRows) * std::size_t(nCols)) {
        m_p = ::mmap(nullptr, m_nBytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (m_p != MAP_FAILED) m_layer = cv::Mat(nRows, nCols, CV_8UC1, m_p);
    }
    ~ZeroMappedLayer() {
        if (m_p != MAP_FAILED) ::munmap(m_p, m_nBytes);
    }
    ZeroMappedLayer(const ZeroMappedLayer&) = delete;
    ZeroMappedLayer& operator=(const ZeroMappedLayer&) = delete;
    bool Mapped() const { return m_p != MAP_FAILED; }
    cv::Mat& Layer() { return m_layer; }

private:
    std::size_t m_nBytes;
    void* m_p = MAP_FAILED;
    cv::Mat m_layer;
};

struct BigCase {
    const char* pName;
    int nRows;
    int nCols;
    bool bTotal; // also the total of four such layers (reads 8 GiB)
};

class BigLayerCoverageTest : public ::testing::TestWithParam<BigCase> {};

// Shapes just below 2^31 dots that the reader accepts; the library's own sums crashed or went
// negative on them.
TEST_P(BigLayerCoverageTest, CountsEveryDotExactly) {
    const BigCase& c = GetParam();
    // Each case reads 2 GiB or more, a few seconds in the release build; the sanitizer's checks
    // on every byte make that minutes. The small cases above cover the same code there.
    if (kUnderAddressSanitizer) GTEST_SKIP() << "reads 2 GiB; release build only";
    ZeroMappedLayer mapped(c.nRows, c.nCols);
    if (!mapped.Mapped()) GTEST_SKIP() << "cannot map " << c.nRows << " x " << c.nCols;
    cv::Mat& layer = mapped.Layer();
    // Known ink at the start, middle and end, on both sides of 300 % in the total, and a sparse
    // run of faint dots; a dot is inked once only.
    std::uint8_t* pDots = layer.data;
    const std::uint64_t nTotal = layer.total();
    std::uint64_t nInk = 0, nInked = 0, nAbove = 0;
    const auto put = [&](std::uint64_t nDot, std::uint8_t v) {
        if (pDots[nDot] != 0) return;
        pDots[nDot] = v;
        nInk += v;
        nInked += 1;
        nAbove += 4u * v > 765;
    };
    for (std::uint64_t nStart : {std::uint64_t{0}, nTotal / 2, nTotal - 4096})
        for (std::uint64_t i = 0; i < 4096; ++i)
            put(nStart + i, 255);
    put(nTotal / 3, 192);
    put(nTotal / 3 + 1, 191);
    for (std::uint64_t i = 0; i < 4096; ++i)
        put(std::uint64_t(c.nCols) + 3 * i + 1, 1);
    const long double ldDots = static_cast<long double>(layer.total());

    const std::vector<LayerCoverage> coverage = MeasureLayers({layer});
    ASSERT_EQ(coverage.size(), 1u);
    ExpectExact(coverage[0].dMeanInkPercent, nInk / (255.0L * ldDots) * 100, "mean ink");
    ExpectExact(coverage[0].dInkedPercent, nInked / ldDots * 100, "inked share");

    if (!c.bTotal) return;
    // The same layer four times: every sum is four times its dot.
    const std::optional<TotalInk> total = MeasureTotalInk({layer, layer, layer, layer});
    ASSERT_TRUE(total);
    EXPECT_DOUBLE_EQ(total->dMaxPercent, 400.0);
    ExpectExact(total->dAbove300Percent, nAbove / ldDots * 100, "share above 300 %");
}

const BigCase kBigCases[] = {
    {"Wide65536x32767", 32767, 65536, true},
    {"Square40000x53687", 53687, 40000, false},
    {"OneDotPerLine", 2147483647, 1, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, BigLayerCoverageTest, ::testing::ValuesIn(kBigCases),
                         [](const auto& info) { return std::string(info.param.pName); });

} // namespace
