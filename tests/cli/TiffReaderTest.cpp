// The reader `import` takes its TIFF's rows from: uncompressed rows read in pieces come back as
// libtiff reads them, a file cut short after it was opened gives a message rather than a signal,
// and the most compressed strips libtiff writes pass the check of what their data can hold.
#include "imageio/TiffReader.h"
#include "imageio/TiffDataBound.h"
#include "tests/support/GuardedChild.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <tiffio.h>

namespace {

struct TiffWriting {
    std::uint32_t nWidth = 0, nHeight = 0, nRowsPerStrip = 0;
    std::uint16_t nInks = 0, nBits = 0;
    std::uint16_t nCompression = COMPRESSION_NONE;
    std::uint16_t nFillOrder = FILLORDER_MSB2LSB;
    bool bZeros = false; // every sample 0, else random samples from a fixed seed
};

// Writes a separated TIFF with libtiff; false when libtiff refuses.
bool WriteSeparatedTiff(const std::string& sPath, const TiffWriting& w) {
    TIFF* t = TIFFOpen(sPath.c_str(), "w");
    if (!t) return false;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w.nWidth);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, w.nHeight);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, w.nInks);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, w.nBits);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, w.nRowsPerStrip);
    TIFFSetField(t, TIFFTAG_COMPRESSION, w.nCompression);
    TIFFSetField(t, TIFFTAG_FILLORDER, w.nFillOrder);
    if (w.nCompression == COMPRESSION_ADOBE_DEFLATE) TIFFSetField(t, TIFFTAG_ZIPQUALITY, 9);
    std::vector<std::uint8_t> row(TIFFScanlineSize64(t));
    std::mt19937 random(7);
    bool bOk = true;
    for (std::uint32_t y = 0; y < w.nHeight && bOk; ++y) {
        for (std::uint8_t& b : row)
            b = w.bZeros ? 0 : static_cast<std::uint8_t>(random());
        bOk = TIFFWriteScanline(t, row.data(), y, 0) == 1;
    }
    TIFFClose(t);
    return bOk;
}

// Every row as libtiff reads it.
std::vector<std::vector<std::uint8_t>> RowsByLibtiff(const std::string& sPath) {
    std::vector<std::vector<std::uint8_t>> rows;
    TIFF* t = TIFFOpen(sPath.c_str(), "rm");
    if (!t) return rows;
    std::uint32_t nHeight = 0;
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &nHeight);
    for (std::uint32_t y = 0; y < nHeight; ++y) {
        rows.emplace_back(TIFFScanlineSize64(t));
        if (TIFFReadScanline(t, rows.back().data(), y, 0) != 1) rows.clear();
    }
    TIFFClose(t);
    return rows;
}

struct PiecesCase {
    const char* pszName;
    TiffWriting tiff;
    std::uint64_t nPieceBytes;
};

class TiffReaderPiecesTest : public ::testing::TestWithParam<PiecesCase> {
protected:
    ScratchDir m_dir{"tintarium-tiffreader"};
};

// The pieces, put together where their first dots say, give libtiff's rows; the reader's buffer
// stays within a piece (or 8 dots, the least it reads).
TEST_P(TiffReaderPiecesTest, PiecesMakeTheRowsLibtiffReads) {
    const PiecesCase& c = GetParam();
    const std::string sPath = m_dir.File("rows.tif");
    ASSERT_TRUE(WriteSeparatedTiff(sPath, c.tiff));
    const std::vector<std::vector<std::uint8_t>> expected = RowsByLibtiff(sPath);
    ASSERT_EQ(expected.size(), c.tiff.nHeight);

    TiffReader reader(c.nPieceBytes);
    const std::optional<std::string> problem = reader.Open(sPath, 0);
    ASSERT_FALSE(problem) << *problem;
    const std::uint64_t nDotBits = std::uint64_t{c.tiff.nInks} * c.tiff.nBits;
    EXPECT_LE(reader.BufferBytes(), std::max(c.nPieceBytes, nDotBits));
    std::vector<std::vector<std::uint8_t>> rows(c.tiff.nHeight,
                                                std::vector<std::uint8_t>(expected[0].size()));
    std::vector<std::uint32_t> dotsDone(c.tiff.nHeight, 0);
    TiffRowPiece piece;
    while (reader.Next(piece)) {
        ASSERT_LT(piece.nRow, c.tiff.nHeight);
        ASSERT_EQ(piece.nFirstDot, dotsDone[piece.nRow]) << "row " << piece.nRow;
        ASSERT_EQ(piece.nFirstDot % 8, 0u);
        const std::uint64_t nAt = piece.nFirstDot * nDotBits / 8;
        const std::uint64_t nBytes = (piece.nDots * nDotBits + 7) / 8;
        ASSERT_LE(nAt + nBytes, rows[piece.nRow].size());
        std::copy(piece.pSamples, piece.pSamples + nBytes, rows[piece.nRow].begin() + nAt);
        dotsDone[piece.nRow] += piece.nDots;
    }
    EXPECT_EQ(reader.Problem(), "");
    for (std::uint32_t y = 0; y < c.tiff.nHeight; ++y) {
        EXPECT_EQ(dotsDone[y], c.tiff.nWidth) << "row " << y;
        EXPECT_TRUE(rows[y] == expected[y]) << "row " << y;
    }
}

const PiecesCase kPiecesCases[] = {
    // Rows read several at a time, never across the end of a strip.
    {"WholeRowsWithinStrips", {37, 9, 4, 4, 8}, 4096},
    {"TwoRowsAPieceInStripsOfThree", {37, 10, 3, 4, 8}, 2 * 37 * 4 + 1},
    // Rows longer than a piece: pieces of a multiple of 8 dots, the last one shorter.
    {"OneBitRowsInPieces", {1001, 3, 2, 3, 1}, 16},
    {"TwoBitsLowestBitFirst", {333, 4, 1, 5, 2, COMPRESSION_NONE, FILLORDER_LSB2MSB}, 20},
    {"FourBitsSevenInksInPiecesOfEightDots", {129, 2, 2, 7, 4}, 8},
};

INSTANTIATE_TEST_SUITE_P(Cases, TiffReaderPiecesTest, ::testing::ValuesIn(kPiecesCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

class TiffReaderTruncationTest : public ::testing::TestWithParam<std::uint16_t> {
protected:
    ScratchDir m_dir{"tintarium-tiffreader"};
};

// A file cut short after it was opened and checked is a read error with a message: a mapped
// file would kill the reader with SIGBUS instead. The reading runs in a child, so that a signal
// fails the test rather than the suite.
TEST_P(TiffReaderTruncationTest, FileCutShortWhileReadGivesAMessageNotASignal) {
    const std::string sPath = m_dir.File("cut.tif");
    ASSERT_TRUE(WriteSeparatedTiff(sPath, {256, 256, 16, 4, 8, GetParam()}));
    ASSERT_GT(std::filesystem::file_size(sPath), 64u << 10);
    const std::optional<int> nResult = RunInGuardedChild([&] {
        TiffReader reader;
        if (reader.Open(sPath, 0)) return 10;
        std::filesystem::resize_file(sPath, 4096);
        TiffRowPiece piece;
        while (reader.Next(piece)) {
        }
        std::fprintf(stderr, "%s\n", reader.Problem().c_str());
        if (piece.nRow + 1 == 256) return 11; // every row was read
        return reader.Problem().find("the file shrank while it was read (4096 bytes, ") == 0 ? 0
                                                                                             : 12;
    });
    ASSERT_TRUE(nResult) << "the reader was killed by a signal";
    EXPECT_EQ(*nResult, 0);
}

INSTANTIATE_TEST_SUITE_P(Compressions, TiffReaderTruncationTest,
                         ::testing::Values(COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_PACKBITS,
                                           COMPRESSION_ADOBE_DEFLATE),
                         [](const auto& info) {
                             switch (info.param) {
                             case COMPRESSION_NONE:
                                 return std::string("Uncompressed");
                             case COMPRESSION_LZW:
                                 return std::string("Lzw");
                             case COMPRESSION_PACKBITS:
                                 return std::string("PackBits");
                             default:
                                 return std::string("Deflate");
                             }
                         });

class TiffDataBoundTest : public ::testing::TestWithParam<std::uint16_t> {
protected:
    ScratchDir m_dir{"tintarium-tiffreader"};
};

// Zeros in one strip, compressed as far as libtiff compresses them (Deflate at its best level),
// still pass the check of what the data can hold, and read back.
TEST_P(TiffDataBoundTest, MostCompressedStripsPassTheCheckAndReadBack) {
    const std::string sPath = m_dir.File("zeros.tif");
    const TiffWriting w{2048, 1024, 1024, 4, 8, GetParam(), FILLORDER_MSB2LSB, true};
    ASSERT_TRUE(WriteSeparatedTiff(sPath, w));
    TiffReader reader;
    const std::optional<std::string> problem = reader.Open(sPath, 0);
    ASSERT_FALSE(problem) << *problem;
    std::uint64_t nNonZero = 0;
    TiffRowPiece piece;
    while (reader.Next(piece))
        for (std::uint64_t i = 0; i < std::uint64_t{piece.nDots} * 4; ++i)
            nNonZero += piece.pSamples[i] != 0;
    EXPECT_EQ(reader.Problem(), "");
    EXPECT_EQ(piece.nRow, 1023u);
    EXPECT_EQ(nNonZero, 0u);
}

INSTANTIATE_TEST_SUITE_P(Compressions, TiffDataBoundTest,
                         ::testing::Values(COMPRESSION_LZW, COMPRESSION_PACKBITS,
                                           COMPRESSION_ADOBE_DEFLATE),
                         [](const auto& info) {
                             return info.param == COMPRESSION_LZW        ? std::string("Lzw")
                                    : info.param == COMPRESSION_PACKBITS ? std::string("PackBits")
                                                                         : std::string("Deflate");
                         });

} // namespace
