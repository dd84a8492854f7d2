// `import` on TIFFs made to test it: headers that declare more than their file carries, alpha
// channels, resolutions that give no whole dots per inch, several pages, PackBits runs that cross
// rows, what a refused file is named as, and rows wider than the pieces uncompressed data is read
// in.
#include "CliFixture.h"
#include "CraftedTiff.h"

#include "tests/support/FileBytes.h"

#include <functional>
#include <tiff.h>

namespace {

// Row-major 8-bit values as one layer of nWidth dots.
cv::Mat LayerOf(int nWidth, const std::vector<std::uint8_t>& values) {
    return cv::Mat(static_cast<int>(values.size()) / nWidth, nWidth, CV_8UC1,
                   const_cast<std::uint8_t*>(values.data()))
        .clone();
}

struct HeaderBombCase {
    const char* pszName;
    std::function<std::string()> make; // the file's bytes
    // What the message must say, given the file's length.
    std::function<std::vector<std::string>(std::uint64_t nFileBytes)> says;
};

class ImportHeaderBombTest : public CliFixture,
                             public ::testing::WithParamInterface<HeaderBombCase> {};

// A header may not declare more samples than its strips can hold: refused with both figures
// before anything is allocated for its rows.
TEST_P(ImportHeaderBombTest, IsRefusedWithWhatItDeclaresAndWhatItsDataHolds) {
    const HeaderBombCase& c = GetParam();
    const std::string sBytes = c.make();
    WriteBytes("bomb.tif", sBytes);
    const CliResult r = Run({"import", "bomb.tif", "-o", "out.prn"});
    EXPECT_EQ(r.nStatus, 1) << r.sErr;
    for (const std::string& sPart : c.says(sBytes.size()))
        EXPECT_TRUE(Contains(r.sErr, sPart)) << sPart << "\n" << r.sErr;
    EXPECT_FALSE(std::filesystem::exists(PathOf("out.prn")));
}

// One strip of 42 bytes under a header of the given size and compression.
std::function<std::string()> FortyTwoBytesAs(std::uint32_t nWidth, std::uint32_t nHeight,
                                             std::uint16_t nCompression) {
    return [=] {
        return CraftedTiff::Separated(nWidth, nHeight, 4, 1)
            .Short(TIFFTAG_COMPRESSION, {nCompression})
            .Strips({std::string(42, '\x55')})
            .Bytes();
    };
}

// "N bytes, COMPRESSION) can hold at most M bytes" for data of n bytes expanding at most x times.
std::function<std::vector<std::string>(std::uint64_t)>
SaysDeclaredAndHeld(const std::string& sDeclared, const char* pszCompression,
                    std::uint64_t nExpansion, bool bDataRunsToTheEnd = false) {
    return [=](std::uint64_t nFileBytes) {
        // Data whose byte count runs past the file counts as far as the file goes: from the
        // strip, just after the 8-byte file header, to the end.
        const std::uint64_t nStored = bDataRunsToTheEnd ? nFileBytes - 8 : 42;
        return std::vector<std::string>{
            sDeclared, "(" + std::to_string(nStored) + " bytes, " + pszCompression +
                           ") can hold at most " + std::to_string(nStored * nExpansion) + " bytes"};
    };
}

const HeaderBombCase kHeaderBombCases[] = {
    // 1593835523 x 5 dots of 4 inks at 1 bit: 796917762 bytes a row.
    {"UncompressedWide", FortyTwoBytesAs(1593835523, 5, COMPRESSION_NONE),
     SaysDeclaredAndHeld("the header declares 1593835523 x 5 dots of 4 inks at 1 bit, 3984588810 "
                         "bytes of samples, but the file's image data",
                         "uncompressed", 1, true)},
    {"LzwWide", FortyTwoBytesAs(200000000, 5, COMPRESSION_LZW),
     SaysDeclaredAndHeld("200000000 x 5 dots of 4 inks at 1 bit, 500000000 bytes of samples", "LZW",
                         4552)},
    {"PackBitsTall", FortyTwoBytesAs(64, 100000000, COMPRESSION_PACKBITS),
     SaysDeclaredAndHeld("64 x 100000000 dots of 4 inks at 1 bit, 3200000000 bytes of samples",
                         "PackBits", 64)},
    {"DeflateWide", FortyTwoBytesAs(200000000, 5, COMPRESSION_ADOBE_DEFLATE),
     SaysDeclaredAndHeld("500000000 bytes of samples", "Deflate", 1032)},
    {"ByteCountBeyondTheFile",
     [] {
         return CraftedTiff::Separated(200000000, 5, 4, 1)
             .Short(TIFFTAG_COMPRESSION, {COMPRESSION_LZW})
             .Strips({std::string(42, '\x55')}, std::vector<std::uint32_t>{1000000000})
             .Bytes();
     },
     SaysDeclaredAndHeld("500000000 bytes of samples", "LZW", 4552, true)},
    // The image as a whole is carried, but its first strip is short of its row. (The first two
    // byte counts are equal: libtiff takes uncompressed strips of unequal first counts for a
    // writer's mistake and counts them from the rows instead.)
    {"OneShortStripOfThree",
     [] {
         return CraftedTiff::Separated(16, 3, 1, 8)
             .Long(TIFFTAG_ROWSPERSTRIP, {1})
             .Strips({std::string(4, '\1'), std::string(4, '\2'), std::string(40, '\3')})
             .Bytes();
     },
     [](std::uint64_t) {
         return std::vector<std::string>{"strip 1 of 3 must hold 16 bytes of samples for its 1 "
                                         "row, but its data (4 bytes, uncompressed) can hold at "
                                         "most 4 bytes"};
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, ImportHeaderBombTest, ::testing::ValuesIn(kHeaderBombCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

struct ExtraSampleCase {
    const char* pszName;
    std::uint16_t nKind;    // ExtraSamples value of the fifth sample
    const char* pszRefusal; // nullptr: imported as a fifth ink
};

class ImportExtraSampleTest : public CliFixture,
                              public ::testing::WithParamInterface<ExtraSampleCase> {};

// Alpha is refused (a .prn has no transparency, and it would be imported as an ink); an extra
// sample of no stated meaning is an ink.
TEST_P(ImportExtraSampleTest, AlphaIsRefusedAndOtherExtraSamplesAreInks) {
    const ExtraSampleCase& c = GetParam();
    std::vector<std::uint8_t> samples(3 * 2 * 5);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::uint8_t>(7 * i);
    WriteBytes("five.tif", CraftedTiff::Separated(3, 2, 5, 8)
                               .Short(TIFFTAG_EXTRASAMPLES, {c.nKind})
                               .Strips({std::string(samples.begin(), samples.end())})
                               .Bytes());
    const CliResult r = Run({"import", "five.tif", "-o", "out.prn"});
    if (c.pszRefusal) {
        EXPECT_EQ(r.nStatus, 1) << r.sErr;
        EXPECT_TRUE(Contains(r.sErr, std::string("five.tif: ") + c.pszRefusal)) << r.sErr;
        EXPECT_FALSE(std::filesystem::exists(PathOf("out.prn")));
        return;
    }
    ASSERT_EQ(r.nStatus, 0) << r.sErr;
    const PrnReadBack job = ReadPrnBack(PathOf("out.prn"));
    ASSERT_TRUE(job.bOk);
    ASSERT_EQ(job.nColor, 5);
    for (int k = 0; k < 5; ++k) {
        std::vector<std::uint8_t> expected;
        for (std::size_t x = static_cast<std::size_t>(k); x < samples.size(); x += 5)
            expected.push_back(samples[x]);
        EXPECT_TRUE(SameImage(job.layers[k], LayerOf(3, expected))) << "layer " << k;
    }
}

const ExtraSampleCase kExtraSampleCases[] = {
    {"UnassociatedAlpha", EXTRASAMPLE_UNASSALPHA,
     "sample 5 of 5 a dot is unassociated alpha; a .prn holds inks only"},
    {"AssociatedAlpha", EXTRASAMPLE_ASSOCALPHA, "sample 5 of 5 a dot is associated alpha"},
    {"NoStatedMeaningIsAnInk", EXTRASAMPLE_UNSPECIFIED, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, ImportExtraSampleTest, ::testing::ValuesIn(kExtraSampleCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

struct ResolutionCase {
    const char* pszName;
    std::function<void(CraftedTiff&)> tags; // changes to the tags of a 300 dpi TIFF
    std::vector<std::string> options;
    int nStatus;
    int nDpiX, nDpiY;       // when written
    const char* pszMessage; // when refused
};

class ImportResolutionTest : public CliFixture,
                             public ::testing::WithParamInterface<ResolutionCase> {};

// The dpi comes from the tags (centimetres converted, rounded to whole dots per inch) or from
// --dpi; a TIFF that gives none usable needs --dpi.
TEST_P(ImportResolutionTest, TakesTheTagsOrTheOptionAndRefusesNoUsableResolution) {
    const ResolutionCase& c = GetParam();
    CraftedTiff tiff = CraftedTiff::Separated(4, 2, 1, 8);
    c.tags(tiff);
    WriteBytes("res.tif", tiff.Strips({std::string(8, '\x40')}).Bytes());
    std::vector<std::string> args{"import", "res.tif", "-o", "out.prn"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliResult r = Run(args);
    ASSERT_EQ(r.nStatus, c.nStatus) << r.sErr;
    if (c.nStatus != 0) {
        EXPECT_TRUE(Contains(r.sErr, c.pszMessage)) << r.sErr;
        EXPECT_FALSE(std::filesystem::exists(PathOf("out.prn")));
        return;
    }
    const PrnReadBack job = ReadPrnBack(PathOf("out.prn"));
    ASSERT_TRUE(job.bOk);
    EXPECT_EQ(job.nDpiX, c.nDpiX);
    EXPECT_EQ(job.nDpiY, c.nDpiY);
}

void NoResolutionTags(CraftedTiff& t) {
    t.Remove(TIFFTAG_XRESOLUTION).Remove(TIFFTAG_YRESOLUTION).Remove(TIFFTAG_RESOLUTIONUNIT);
}

const ResolutionCase kResolutionCases[] = {
    {"Tagged", [](CraftedTiff&) {}, {}, 0, 300, 300, nullptr},
    {"NoTagsRefused",
     NoResolutionTags,
     {},
     1,
     0,
     0,
     "res.tif: no usable resolution (no resolution tags); give one with --dpi X[,Y]"},
    {"NoTagsWithDpi", NoResolutionTags, {"--dpi", "360"}, 0, 360, 360, nullptr},
    {"ZeroDenominatorRefused",
     [](CraftedTiff& t) { t.Rational(TIFFTAG_XRESOLUTION, 300, 0); },
     {},
     1,
     0,
     0,
     "no usable resolution (a resolution of 0 x 300 dots per inch, which does not round to a "
     "whole number of dots per inch from 1"},
    {"ZeroDenominatorWithDpi",
     [](CraftedTiff& t) { t.Rational(TIFFTAG_XRESOLUTION, 300, 0); },
     {"--dpi", "600,300"},
     0,
     600,
     300,
     nullptr},
    {"FractionBelowOneRefused",
     [](CraftedTiff& t) {
         t.Rational(TIFFTAG_XRESOLUTION, 2, 5).Rational(TIFFTAG_YRESOLUTION, 2, 5);
     },
     {},
     1,
     0,
     0,
     "a resolution of 0.4 x 0.4 dots per inch"},
    {"FractionRounded",
     [](CraftedTiff& t) {
         t.Rational(TIFFTAG_XRESOLUTION, 5993, 20).Rational(TIFFTAG_YRESOLUTION, 1501, 5);
     },
     {},
     0,
     300,
     300,
     nullptr},
    {"Centimetres",
     [](CraftedTiff& t) {
         t.Rational(TIFFTAG_XRESOLUTION, 11811, 100)
             .Rational(TIFFTAG_YRESOLUTION, 23622, 100)
             .Short(TIFFTAG_RESOLUTIONUNIT, {RESUNIT_CENTIMETER});
     },
     {},
     0,
     300,
     600,
     nullptr},
    {"NoUnitRefused",
     [](CraftedTiff& t) { t.Short(TIFFTAG_RESOLUTIONUNIT, {RESUNIT_NONE}); },
     {},
     1,
     0,
     0,
     "a resolution of 300 x 300 without a unit, which gives only the dots' proportions"},
    {"OptionOverridesTheTags", [](CraftedTiff&) {}, {"--dpi=600,1200"}, 0, 600, 1200, nullptr},
    {"OptionOfZeroIsAUsageError", [](CraftedTiff&) {}, {"--dpi", "0"}, 2, 0, 0, "--dpi"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ImportResolutionTest, ::testing::ValuesIn(kResolutionCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

class ImportPagesTest : public CliFixture {
protected:
    // A page of 4 x 2 dots of one ink, every sample nValue.
    static void AddPage(CraftedTiff& tiff, char nValue) {
        tiff.Long(TIFFTAG_IMAGEWIDTH, {4})
            .Long(TIFFTAG_IMAGELENGTH, {2})
            .Short(TIFFTAG_BITSPERSAMPLE, {8})
            .Short(TIFFTAG_PHOTOMETRIC, {PHOTOMETRIC_SEPARATED})
            .Short(TIFFTAG_SAMPLESPERPIXEL, {1})
            .Rational(TIFFTAG_XRESOLUTION, 300, 1)
            .Rational(TIFFTAG_YRESOLUTION, 300, 1)
            .Strips({std::string(8, nValue)});
    }
    // The value of every dot of the only layer imported into out.prn, or -1.
    int ImportedValue() const {
        const PrnReadBack job = ReadPrnBack(PathOf("out.prn"));
        if (!job.bOk || job.nColor != 1) return -1;
        double dMin = 0, dMax = 0;
        cv::minMaxLoc(job.layers[0], &dMin, &dMax);
        return dMin == dMax ? static_cast<int>(dMin) : -1;
    }
};

// A file of two pages is refused unless --page chooses one, which is then imported.
TEST_F(ImportPagesTest, SeveralPagesNeedPageAndPageChoosesOne) {
    CraftedTiff tiff;
    AddPage(tiff, 10);
    AddPage(tiff.NextDirectory(), 20);
    WriteBytes("two.tif", tiff.Bytes());
    CliResult r = Run({"import", "two.tif", "-o", "out.prn"});
    EXPECT_EQ(r.nStatus, 1) << r.sErr;
    EXPECT_TRUE(Contains(
        r.sErr, "two.tif: the file holds 2 pages; choose the one to import with --page N (1 to 2)"))
        << r.sErr;
    EXPECT_FALSE(std::filesystem::exists(PathOf("out.prn")));
    for (const auto& [pszPage, nValue] : {std::pair{"1", 10}, std::pair{"2", 20}}) {
        r = Run({"import", "two.tif", "-o", "out.prn", "--page", pszPage});
        ASSERT_EQ(r.nStatus, 0) << r.sErr;
        EXPECT_EQ(ImportedValue(), nValue) << "page " << pszPage;
    }
    r = Run({"import", "two.tif", "-o", "other.prn", "--page", "3"});
    EXPECT_EQ(r.nStatus, 1) << r.sErr;
    EXPECT_TRUE(Contains(r.sErr, "two.tif: --page 3: the file holds 2 pages (1 to 2)")) << r.sErr;
    EXPECT_EQ(Run({"import", "two.tif", "-o", "other.prn", "--page", "0"}).nStatus, 2);
    EXPECT_FALSE(std::filesystem::exists(PathOf("other.prn")));
}

// A reduced-resolution preview beside the image is not a page of its own.
TEST_F(ImportPagesTest, PreviewIsNotAPage) {
    CraftedTiff tiff;
    AddPage(tiff, 10);
    AddPage(tiff.NextDirectory(), 20);
    tiff.Long(TIFFTAG_SUBFILETYPE, {FILETYPE_REDUCEDIMAGE});
    WriteBytes("preview.tif", tiff.Bytes());
    const CliResult r = Run({"import", "preview.tif", "-o", "out.prn"});
    ASSERT_EQ(r.nStatus, 0) << r.sErr;
    EXPECT_EQ(ImportedValue(), 10);
}

struct PackBitsCase {
    const char* pszName;
    std::uint32_t nWidth, nHeight;
    std::string sStrip;
    std::vector<std::uint8_t> expected; // the rows, row after row; empty: refused
};

class ImportPackBitsTest : public CliFixture, public ::testing::WithParamInterface<PackBitsCase> {};

// A run that crosses from one row into the next decodes as it does over the whole strip; a run
// that crosses the end of the strip is refused, not cut silently.
TEST_P(ImportPackBitsTest, RunsDecodeOverTheWholeStrip) {
    const PackBitsCase& c = GetParam();
    WriteBytes("runs.tif", CraftedTiff::Separated(c.nWidth, c.nHeight, 1, 8)
                               .Short(TIFFTAG_COMPRESSION, {COMPRESSION_PACKBITS})
                               .Strips({c.sStrip})
                               .Bytes());
    const CliResult r = Run({"import", "runs.tif", "-o", "out.prn"});
    if (c.expected.empty()) {
        EXPECT_EQ(r.nStatus, 1) << r.sErr;
        EXPECT_TRUE(Contains(r.sErr, "runs.tif: strip 1 of 1 is damaged")) << r.sErr;
        EXPECT_FALSE(std::filesystem::exists(PathOf("out.prn")));
        return;
    }
    ASSERT_EQ(r.nStatus, 0) << r.sErr;
    const PrnReadBack job = ReadPrnBack(PathOf("out.prn"));
    ASSERT_TRUE(job.bOk);
    EXPECT_TRUE(SameImage(job.layers[0], LayerOf(static_cast<int>(c.nWidth), c.expected)))
        << job.layers[0];
}

const PackBitsCase kPackBitsCases[] = {
    // Eight literal bytes over two rows of four; the byte after them is not part of the image.
    {"LiteralRunIntoTheNextRow",
     4,
     2,
     std::string("\x07\x01\x02\x03\x04\x03\x09\x09\x09\x05", 10),
     {1, 2, 3, 4, 3, 9, 9, 9}},
    {"RepeatRunIntoTheNextRow",
     4,
     2,
     std::string("\xF9\x55", 2),
     {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}},
    {"RunPastTheEndOfTheStrip", 4, 1, std::string("\xF9\x55", 2), {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ImportPackBitsTest, ::testing::ValuesIn(kPackBitsCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

struct RefusedKindCase {
    const char* pszName;
    std::function<CraftedTiff()> make;
    const char* pszFound;
};

class ImportRefusedKindTest : public CliFixture,
                              public ::testing::WithParamInterface<RefusedKindCase> {};

// A TIFF import cannot take is refused naming what it is, not the numbers stored in it.
TEST_P(ImportRefusedKindTest, NamesWhatWasFound) {
    const RefusedKindCase& c = GetParam();
    WriteBytes("kind.tif", c.make().Strips({std::string(24, '\0')}).Bytes());
    const CliResult r = Run({"import", "kind.tif", "-o", "out.prn"});
    EXPECT_EQ(r.nStatus, 1) << r.sErr;
    EXPECT_TRUE(Contains(r.sErr, std::string("kind.tif: ") + c.pszFound)) << r.sErr;
    EXPECT_FALSE(std::filesystem::exists(PathOf("out.prn")));
}

CraftedTiff WithPhotometric(std::uint16_t nInks, std::uint16_t nPhotometric) {
    return CraftedTiff::Separated(4, 2, nInks, 8).Short(TIFFTAG_PHOTOMETRIC, {nPhotometric});
}

const RefusedKindCase kRefusedKindCases[] = {
    {"Palette",
     [] {
         return WithPhotometric(1, PHOTOMETRIC_PALETTE)
             .Short(TIFFTAG_COLORMAP, std::vector<std::uint16_t>(3 * 256, 0));
     },
     "not a separated image (found: palette colour; a separated image holds one ink a sample)"},
    {"NoPhotometricTag",
     [] { return CraftedTiff::Separated(4, 2, 1, 8).Remove(TIFFTAG_PHOTOMETRIC); },
     "not a separated image (found: no photometric tag;"},
    {"Rgb", [] { return WithPhotometric(3, PHOTOMETRIC_RGB); },
     "not a separated image (found: RGB;"},
    {"MinIsWhite", [] { return WithPhotometric(1, PHOTOMETRIC_MINISWHITE); },
     "not a separated image (found: min-is-white grey;"},
    {"Jpeg",
     [] {
         return CraftedTiff::Separated(4, 2, 4, 8).Short(TIFFTAG_COMPRESSION, {COMPRESSION_JPEG});
     },
     "compressed with JPEG; uncompressed, PackBits, LZW and Deflate data can be imported"},
    {"SignedSamples",
     [] {
         return CraftedTiff::Separated(4, 2, 1, 8).Short(TIFFTAG_SAMPLEFORMAT, {SAMPLEFORMAT_INT});
     },
     "signed integer samples; unsigned integers can be imported"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ImportRefusedKindTest, ::testing::ValuesIn(kRefusedKindCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

struct WideRowCase {
    const char* pszName;
    std::uint32_t nWidth;
    std::uint16_t nInks, nBits;
};

class ImportWideRowTest : public CliFixture, public ::testing::WithParamInterface<WideRowCase> {};

// Uncompressed rows longer than the pieces they are read in (4 MiB) come back whole: the .prn is
// the one the writer makes of the same layers.
TEST_P(ImportWideRowTest, GivesTheSameFileAsTheLayersWritten) {
    const WideRowCase& c = GetParam();
    constexpr std::uint32_t kRows = 2;
    const std::uint64_t nRowBytes = (std::uint64_t{c.nWidth} * c.nInks * c.nBits + 7) / 8;
    std::string sData(nRowBytes * kRows, '\0');
    for (std::size_t i = 0; i < sData.size(); ++i)
        sData[i] = static_cast<char>((i * 37 + i / 4099) & 0xFF);
    WriteBytes("wide.tif",
               CraftedTiff::Separated(c.nWidth, kRows, c.nInks, c.nBits).Strips({sData}).Bytes());
    // The layers the samples stand for, each sample at full scale.
    std::vector<cv::Mat> layers(c.nInks, cv::Mat(kRows, static_cast<int>(c.nWidth), CV_8UC1));
    for (auto& layer : layers)
        layer = cv::Mat(kRows, static_cast<int>(c.nWidth), CV_8UC1);
    const unsigned nMax = (1u << c.nBits) - 1;
    for (std::uint32_t y = 0; y < kRows; ++y)
        for (std::uint64_t x = 0; x < c.nWidth; ++x)
            for (std::uint16_t k = 0; k < c.nInks; ++k) {
                const std::uint64_t nBit = (x * c.nInks + k) * c.nBits;
                const auto nByte = static_cast<unsigned char>(sData[y * nRowBytes + nBit / 8]);
                const unsigned nCode = (nByte >> (8 - c.nBits - nBit % 8)) & nMax;
                layers[k].at<std::uint8_t>(static_cast<int>(y), static_cast<int>(x)) =
                    static_cast<std::uint8_t>(nCode * 255 / nMax);
            }
    WritePrn("expected.prn", layers, c.nBits, 300, 300);
    const CliResult r = Run({"import", "wide.tif", "-o", "out.prn"});
    ASSERT_EQ(r.nStatus, 0) << r.sErr;
    EXPECT_TRUE(FileBytes(PathOf("out.prn")) == FileBytes(PathOf("expected.prn")));
}

const WideRowCase kWideRowCases[] = {
    {"EightBitsOneInk", 5000003, 1, 8},
    {"OneBitThreeInks", 12000007, 3, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, ImportWideRowTest, ::testing::ValuesIn(kWideRowCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

} // namespace
