// Read -> Write gives back the same file, and Write -> Read the read-back value of every code.
#include "PrnTestSupport.h"

#include "prn/CPrnFile.h"
#include "prn/DotCodes.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>

namespace {

// The parameters are the depth in bits and the width in dots.
class PrnRoundTrip : public ::testing::TestWithParam<std::tuple<unsigned, unsigned>> {
protected:
    unsigned Bits() const { return std::get<0>(GetParam()); }
    unsigned Width() const { return std::get<1>(GetParam()); }

    // A file as a writer makes it: random codes, the unused low bits and the padding 0.
    Bytes CanonicalFile(unsigned nHeight, unsigned nColor) const {
        const std::uint32_t nLineBytes = StandardLineBytes(Width(), Bits());
        const std::size_t nDataBits = std::size_t{Width()} * Bits();
        // Seeded from the parameters, so each case builds the same file every run.
        std::mt19937 random(Bits() * 1000 + Width());
        Bytes raster(std::size_t{nLineBytes} * nHeight * nColor, 0);
        for (std::size_t nSlot = 0; nSlot < std::size_t{nHeight} * nColor; ++nSlot)
            for (std::size_t i = 0; i * 8 < nDataBits; ++i) {
                // A last byte with fewer than 8 data bits keeps only its top nBits random. For
                // example, 9 dots at 2 bits are 18 bits: bytes 0 and 1 are full, byte 2 is masked
                // by 0xFF00 >> 2 to 0xC0, and byte 3 stays a padding 0.
                const std::size_t nBits = std::min<std::size_t>(8, nDataBits - i * 8);
                raster[nSlot * nLineBytes + i] =
                    static_cast<std::uint8_t>(random() & (0xFF00u >> nBits));
            }
        return FileBytes(MakeHeader(Width(), nHeight, nColor, Bits(), nLineBytes), raster);
    }

    // The out-values are ignored. A failed read is recorded by EXPECT_TRUE and returns the layers
    // as they stand, which the callers' size checks then catch.
    std::vector<cv::Mat> Read(const std::string& path) {
        int nColor, nColorBit, nDpiX, nDpiY;
        std::vector<cv::Mat> layers;
        EXPECT_TRUE(m_file.Read(CString(path), nColor, nColorBit, nDpiX, nDpiY, layers));
        return layers;
    }

    ScratchDir m_dir;
    CPrnFile m_file;
};

TEST_P(PrnRoundTrip, ReadThenWriteGivesTheSameBytesAndLayers) {
    const Bytes original = CanonicalFile(5, 3);
    WriteBytes(m_dir.File("a.prn"), original);
    std::vector<cv::Mat> layers = Read(m_dir.File("a.prn"));
    ASSERT_EQ(layers.size(), 3u);
    // Clones are taken before Write, because Write stores the codes in the layers it is given.
    std::vector<cv::Mat> copies;
    for (const cv::Mat& layer : layers)
        copies.push_back(layer.clone());

    // The dpi of 600 and 300 match MakeHeader's, so the rewritten bytes can equal the original.
    ASSERT_TRUE(
        m_file.Write(CString(m_dir.File("b.prn")), Width(), 5, 3, Bits(), 600, 300, layers, false));
    EXPECT_EQ(ReadBytes(m_dir.File("b.prn")), original);
    const std::vector<cv::Mat> again = Read(m_dir.File("b.prn"));
    for (std::size_t k = 0; k < again.size(); ++k)
        EXPECT_TRUE(SameDots(again[k], copies[k])) << "layer " << k;
}

TEST_P(PrnRoundTrip, AnyDotValuesReadBackAsTheirNearestLevel) {
    std::vector<cv::Mat> layers = {RandomLayer(4, int(Width()), 1),
                                   RandomLayer(4, int(Width()), 2)};
    std::vector<cv::Mat> originals = {layers[0].clone(), layers[1].clone()};
    ASSERT_TRUE(
        m_file.Write(CString(m_dir.File("a.prn")), Width(), 4, 2, Bits(), 72, 72, layers, false));
    const std::vector<cv::Mat> read = Read(m_dir.File("a.prn"));
    ASSERT_EQ(read.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < int(Width()); ++x) {
                // Write turned each layer into codes in place, and reading gives back each code's
                // read-back value, not the original dot.
                const std::uint8_t nCode =
                    DotCodes::CodeOfDot(Bits(), originals[k].at<std::uint8_t>(y, x));
                ASSERT_EQ(layers[k].at<std::uint8_t>(y, x), nCode);
                ASSERT_EQ(read[k].at<std::uint8_t>(y, x), DotCodes::ReadBackValue(Bits(), nCode));
            }
}

TEST(PrnRoundTripLarge, ImageOfSeveralBandsReadsBackAsWritten) {
    ScratchDir dir;
    CPrnFile file;
    // 9 MB at 8 bits: written and read in several bands, each split across threads.
    std::vector<cv::Mat> layers = {RandomLayer(1500, 3001, 7), RandomLayer(1500, 3001, 8)};
    const std::vector<cv::Mat> originals = {layers[0].clone(), layers[1].clone()};
    ASSERT_TRUE(file.Write(CString(dir.File("big.prn")), 3001, 1500, 2, 8, 72, 72, layers, false));
    int nColor, nColorBit, nDpiX, nDpiY;
    std::vector<cv::Mat> read;
    ASSERT_TRUE(file.Read(CString(dir.File("big.prn")), nColor, nColorBit, nDpiX, nDpiY, read));
    ASSERT_EQ(read.size(), 2u);
    // At 8 bits the read layers must equal the originals themselves, not just their nearest
    // levels.
    EXPECT_TRUE(SameDots(read[0], originals[0]));
    EXPECT_TRUE(SameDots(read[1], originals[1]));
}

// Widths fall on both sides of byte and 32-bit boundaries; for example, 31 and 33 dots at 1 bit
// need 4 and 8 bytes a line.
INSTANTIATE_TEST_SUITE_P(DepthsAndOddWidths, PrnRoundTrip,
                         ::testing::Combine(::testing::Values(1u, 2u, 4u, 8u),
                                            ::testing::Values(1u, 3u, 7u, 9u, 31u, 33u, 101u)),
                         [](const auto& info) {
                             return std::to_string(std::get<0>(info.param)) + "BitsWidth" +
                                    std::to_string(std::get<1>(info.param));
                         });

} // namespace
