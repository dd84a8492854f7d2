// The reduced composite counted from stored bits is, byte for byte, the composite coloured dot by
// dot from the same bits and averaged by AreaReducer: at any geometry, band split and density,
// with garbage past the last dot and rows stored shorter than the width, at every vector level.
#include "reduce/PackedCompositeReducer.h"
#include "reduce/AreaReducer.h"
#include "reduce/CompositeLight.h"
#include "tests/support/AtEveryVectorLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace {

struct PackedCase {
    const char* pszName;
    std::uint32_t nWidth, nHeight;
    std::uint32_t nOutWidth, nOutHeight;
    std::size_t nBandRows;
    std::size_t nRowBytes; // bytes of dots stored a row; 0: as many as the width needs
    int nInkPercent;       // the chance of each dot's ink; 100: every dot inked
    // A primary's light with neither ink, its own, black, both; all 0: the composite's own,
    // coloured as the command colours decoded dots.
    std::array<std::uint8_t, 4> lights{};
};

class PackedCompositeReducerTest : public AtEveryVectorLevel<PackedCase> {};

// Rows as a file stores them: the four inks' slots one after another, each a few bytes longer
// than its dots, the bytes past the stored ones random.
struct StoredRows {
    std::size_t nSlotBytes = 0, nRowStride = 0;
    std::vector<std::uint8_t> bytes;
};

StoredRows MakeRows(const PackedCase& c, std::mt19937& random) {
    StoredRows rows;
    rows.nSlotBytes = (c.nWidth + 7) / 8 + 3;
    rows.nRowStride = 4 * rows.nSlotBytes;
    rows.bytes.resize(rows.nRowStride * c.nHeight);
    std::uniform_int_distribution<int> percent(0, 99);
    for (std::uint8_t& nByte : rows.bytes) {
        nByte = 0;
        for (int b = 0; b < 8; ++b)
            nByte = static_cast<std::uint8_t>(nByte << 1 | (percent(random) < c.nInkPercent));
    }
    return rows;
}

TEST_P(PackedCompositeReducerTest, CountsGiveTheColouredAverage) {
    const PackedCase& c = TestCase();
    std::mt19937 random(29);
    const StoredRows rows = MakeRows(c, random);
    const std::size_t nRowBytes = c.nRowBytes ? c.nRowBytes : (c.nWidth + 7) / 8;
    // What the decoder sees: the stored bytes, dots past them without ink.
    std::vector<std::uint8_t> decodable = rows.bytes;
    for (std::size_t y = 0; y < c.nHeight; ++y)
        for (std::size_t k = 0; k < 4; ++k) {
            std::uint8_t* pSlot = decodable.data() + y * rows.nRowStride + k * rows.nSlotBytes;
            std::fill(pSlot + nRowBytes, pSlot + rows.nSlotBytes, 0);
        }

    const CompositeLight light(1);
    const bool bOwnLights = c.lights == std::array<std::uint8_t, 4>{};
    // Given lights: each dot coloured one by one from its bits.
    const auto colourDots = [&](const std::uint8_t* const inks[4],
                                const AreaReducer::StripeRow& row) {
        const auto bit = [](const std::uint8_t* pRow, std::size_t x) {
            return (pRow[x / 8] >> (7 - x % 8)) & 1;
        };
        for (std::size_t x = row.nBegin; x < row.nEnd; ++x)
            for (int ch = 0; ch < 3; ++ch)
                row.scratch[ch][x - row.nBegin] = c.lights[bit(inks[ch], x) | bit(inks[3], x) << 1];
    };
    const std::size_t nOutRowBytes = std::size_t{c.nOutWidth} * 3;
    std::vector<std::uint8_t> expected, counted;
    AreaReducer reference(c.nWidth, c.nHeight, c.nOutWidth, c.nOutHeight, 3);
    PackedCompositeReducer reducer =
        bOwnLights
            ? PackedCompositeReducer(c.nWidth, c.nHeight, c.nOutWidth, c.nOutHeight, light)
            : PackedCompositeReducer(c.nWidth, c.nHeight, c.nOutWidth, c.nOutHeight, c.lights);
    for (std::size_t y = 0; y < c.nHeight; y += c.nBandRows) {
        const std::size_t nRows = std::min<std::size_t>(c.nBandRows, c.nHeight - y);
        reference.AddPlanes(
            nRows,
            [&](std::size_t i, AreaReducer::StripeRow& row) {
                const std::uint8_t* pRow = decodable.data() + (y + i) * rows.nRowStride;
                const std::uint8_t* const inks[4] = {pRow, pRow + rows.nSlotBytes,
                                                     pRow + 2 * rows.nSlotBytes,
                                                     pRow + 3 * rows.nSlotBytes};
                if (bOwnLights)
                    light.PackedToPlanes(inks, row.nBegin, row.nEnd, row.scratch);
                else
                    colourDots(inks, row);
                for (int ch = 0; ch < 3; ++ch)
                    row.planes[ch] = row.scratch[ch];
            },
            [&](const std::uint8_t* pRow) {
                expected.insert(expected.end(), pRow, pRow + nOutRowBytes);
            });
        PackedCompositeReducer::PackedRows packed;
        for (std::size_t k = 0; k < 4; ++k) {
            packed.pInks[k] = rows.bytes.data() + y * rows.nRowStride + k * rows.nSlotBytes;
            packed.strides[k] = rows.nRowStride;
        }
        packed.nRowBytes = nRowBytes;
        reducer.AddRows(nRows, packed, [&](const std::uint8_t* pRow) {
            counted.insert(counted.end(), pRow, pRow + nOutRowBytes);
        });
    }
    ASSERT_EQ(expected.size(), nOutRowBytes * c.nOutHeight);
    ASSERT_EQ(counted.size(), expected.size());
    std::size_t nWrong = 0, nFirstWrong = counted.size();
    for (std::size_t n = 0; n < counted.size(); ++n)
        if (counted[n] != expected[n]) {
            ++nWrong;
            nFirstWrong = std::min(nFirstWrong, n);
        }
    EXPECT_EQ(nWrong, 0u) << "first at pixel " << nFirstWrong / 3 << " channel " << nFirstWrong % 3;
}

const PackedCase kPackedCases[] = {
    {"FractionalBothWays", 203, 77, 50, 30, 16, 0, 50},
    {"PreviewOfAWideJob", 1200, 90, 102, 77, 40, 0, 30},
    // Hundreds of rows a pixel: the full-row counters are folded many times an output row.
    {"ManyRowsAPixel", 100, 700, 7, 3, 64, 0, 50},
    // Every dot inked: the counters reach their largest count before they are folded.
    {"EveryDotInked", 50, 64, 5, 2, 64, 0, 100},
    {"NoDotInked", 50, 64, 5, 2, 9, 0, 0},
    // Hundreds of dots a pixel: a pixel's inner dots fill several words.
    {"WidePixels", 1000, 40, 3, 5, 7, 0, 40},
    {"AllToOnePixel", 131, 29, 1, 1, 29, 0, 50},
    {"SameSize", 67, 9, 67, 9, 2, 0, 50},
    {"AlmostTheSameSize", 130, 40, 129, 38, 5, 0, 50},
    // Pixel edges on word edges.
    {"WholeWordsAPixel", 256, 128, 2, 8, 32, 0, 50},
    {"OneRowBands", 97, 53, 13, 11, 1, 0, 20},
    // A file whose lines store fewer bytes than the width needs: the rest has no ink.
    {"RowsShorterThanTheWidth", 200, 30, 20, 6, 8, 13, 50},
    {"RowsEndingInsideAWord", 300, 20, 30, 4, 20, 35, 50},
    // Lights where a primary's ink, black and both differ: seven counts a dot, not three.
    {"DistinctLightsFractional", 203, 77, 50, 30, 16, 0, 50, {240, 130, 60, 10}},
    {"DistinctLightsWidePixels", 1000, 40, 3, 5, 7, 0, 40, {255, 200, 30, 0}},
    {"DistinctLightsShortRows", 200, 30, 20, 6, 8, 13, 50, {250, 100, 100, 20}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PackedCompositeReducerTest, AtEveryLevel(kPackedCases),
                         [](const auto& info) {
                             return AtLevelName(std::get<0>(info.param).pszName,
                                                std::get<1>(info.param));
                         });

} // namespace
