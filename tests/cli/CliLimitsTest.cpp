// The tool within limits: paths that are not regular files are refused at once, and a file that
// does not fit in the memory the process may have (a memory cgroup's limit, an address-space
// limit) is refused with the figures and exit status 1 instead of the process being killed.
#include "CliFixture.h"
#include "CraftedTiff.h"

#include "prn/CPrnFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/MemoryCgroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <png.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <tiffio.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kMiB = 1u << 20;

struct GuardedResult {
    std::optional<int> status; // nothing when the tool hung, or was killed
    std::string sErr;
    std::string sOut;
};

// Runs the tool in `dir` after `prepare` ran in the child (a limit to set, a group to join);
// a tool still running after two minutes is killed and reported as hung.
GuardedResult RunGuarded(
    const fs::path& dir, const std::vector<std::string>& args,
    const std::function<bool()>& prepare = [] { return true; }) {
    const fs::path errPath = dir / ".stderr";
    const fs::path outPath = dir / ".stdout";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fdErr = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int fdOut = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fdErr < 0 || fdOut < 0 || ::chdir(dir.c_str()) != 0 || !prepare()) ::_exit(127);
        ::dup2(fdOut, STDOUT_FILENO);
        ::dup2(fdErr, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(TINTARIUM_CLI_PATH)};
        for (const std::string& s : args)
            argv.push_back(const_cast<char*>(s.c_str()));
        argv.push_back(nullptr);
        ::execv(TINTARIUM_CLI_PATH, argv.data());
        ::_exit(127);
    }
    GuardedResult result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    int nWait = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &nWait, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &nWait, 0);
            result.sErr = FileBytes(errPath);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFEXITED(nWait)) result.status = WEXITSTATUS(nWait);
    result.sErr = FileBytes(errPath);
    result.sOut = FileBytes(outPath);
    return result;
}

struct KindCase {
    const char* pszName;
    const char* pszCommand;
    const char* pszPath; // in the scratch folder, or absolute
};

class CliPathKindTest : public CliFixture, public testing::WithParamInterface<KindCase> {};

TEST_P(CliPathKindTest, RefusesAtOnceWithoutBlocking) {
    ASSERT_EQ(::mkfifo(PathOf("fifo.prn").c_str(), 0600), 0);
    fs::create_directory(PathOf("folder.prn"));
    const KindCase& c = GetParam();
    std::vector<std::string> args{c.pszCommand, (m_dir.Path() / c.pszPath).string()};
    if (std::string(c.pszCommand) == "render")
        args.insert(args.end(), {"--layer", "0", "-o", "out.png"});
    if (std::string(c.pszCommand) == "separate") args.insert(args.end(), {"-o", "out.prn"});
    const GuardedResult r = RunGuarded(m_dir.Path(), args);
    ASSERT_TRUE(r.status) << "the tool blocked or was killed; stderr: " << r.sErr;
    EXPECT_EQ(*r.status, 1) << r.sErr;
    EXPECT_NE(r.sErr.find("not a regular file"), std::string::npos) << r.sErr;
    EXPECT_FALSE(fs::exists(PathOf("out.png")));
    EXPECT_FALSE(fs::exists(PathOf("out.prn")));
}

INSTANTIATE_TEST_SUITE_P(Paths, CliPathKindTest,
                         testing::Values(KindCase{"info_fifo", "info", "fifo.prn"},
                                         KindCase{"render_fifo", "render", "fifo.prn"},
                                         KindCase{"separate_fifo", "separate", "fifo.prn"},
                                         KindCase{"info_zero_device", "info", "/dev/zero"},
                                         KindCase{"render_zero_device", "render", "/dev/zero"},
                                         KindCase{"info_folder", "info", "folder.prn"}),
                         [](const testing::TestParamInfo<KindCase>& info) {
                             return std::string(info.param.pszName);
                         });

// A 1-bit one-layer file of nWidth x nHeight dots, all 0, written sparse: the file is small on
// disk while its decoded layer is nWidth * nHeight bytes.
std::string WriteSparsePrn(const fs::path& path, std::uint32_t nWidth, std::uint32_t nHeight) {
    const PrnHeader header = MakeHeader(nWidth, nHeight, 1, 1);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(&header), sizeof header);
    fs::resize_file(path, sizeof header + std::uint64_t{header.nLineBytes} * nHeight);
    return path.string();
}

enum class Limit { kCgroup, kAddressSpace };

struct MemoryCase {
    const char* pszName;
    Limit eLimit;
    std::uint64_t nLimit;
    std::uint32_t nWidth, nHeight; // of a 1-bit one-layer file
    bool bFits;
};

class CliMemoryLimitTest : public CliFixture, public testing::WithParamInterface<MemoryCase> {};

TEST_P(CliMemoryLimitTest, RefusesWhatDoesNotFitAndOpensWhatDoes) {
    const MemoryCase& c = GetParam();
    std::function<bool()> prepare;
    std::optional<fs::path> group;
    if (c.eLimit == Limit::kCgroup) {
        std::string sWhyNot;
        group = MemoryCgroup::Make(c.nLimit, sWhyNot);
        if (!group) GTEST_SKIP() << sWhyNot;
        prepare = [&] { return MemoryCgroup::Join(*group); };
    } else {
#ifdef TINTARIUM_SANITIZED
        GTEST_SKIP() << "the sanitizer reserves terabytes of shadow address space, so an "
                        "address-space limit cannot be tested in this build";
#endif
        prepare = [&] {
            const rlimit limit{c.nLimit, c.nLimit};
            return ::setrlimit(RLIMIT_AS, &limit) == 0;
        };
    }
    const std::string sInput = WriteSparsePrn(PathOf("big.prn"), c.nWidth, c.nHeight);
    // .bmp is written from the whole decoded image (.png, .pgm and .ppm are written row by row
    // and need no such check).
    const GuardedResult r =
        RunGuarded(m_dir.Path(), {"render", sInput, "--layer", "0", "-o", "out.bmp"}, prepare);
    if (group) MemoryCgroup::Remove(*group);

    ASSERT_TRUE(r.status) << "the tool was killed or hung; stderr: " << r.sErr;
    if (c.bFits) {
        EXPECT_EQ(*r.status, 0) << r.sErr;
        EXPECT_TRUE(fs::exists(PathOf("out.bmp")));
        return;
    }
    EXPECT_EQ(*r.status, 1) << r.sErr;
    EXPECT_NE(r.sErr.find("not enough memory to open this file: it needs "), std::string::npos)
        << r.sErr;
    EXPECT_NE(r.sErr.find(" available"), std::string::npos) << r.sErr;
    EXPECT_FALSE(fs::exists(PathOf("out.bmp")));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, CliMemoryLimitTest,
    testing::Values(
        // A 256 MiB layer under a 128 MiB group: without the check the kernel kills the tool.
        MemoryCase{"cgroup_refuses_a_layer_beyond_its_limit", Limit::kCgroup, 128 * kMiB, 16384,
                   16384, false},
        MemoryCase{"cgroup_opens_a_layer_that_fits", Limit::kCgroup, 128 * kMiB, 4096, 4096, true},
        MemoryCase{"address_space_refuses_a_layer_beyond_it", Limit::kAddressSpace, 1024 * kMiB,
                   32768, 32768, false},
        MemoryCase{"address_space_opens_a_layer_that_fits", Limit::kAddressSpace, 1024 * kMiB, 4096,
                   4096, true}),
    [](const testing::TestParamInfo<MemoryCase>& info) { return std::string(info.param.pszName); });

// A 1-bit file of four layers of 32768 x 16384 dots (2 GiB decoded, 256 MiB on disk, sparse):
// row 7 inked in every layer, and in layer k each row y with y % 4096 == 1000 + 100 k.
std::string WriteBigInkedPrn(const fs::path& path) {
    constexpr std::uint32_t kWidth = 32768, kHeight = 16384, kLayers = 4;
    const PrnHeader header = MakeHeader(kWidth, kHeight, kLayers, 1);
    const std::uint64_t nSlot = header.nLineBytes;
    std::fstream out(path, std::ios::binary | std::ios::out | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    const std::string sFull(nSlot, '\xff');
    const auto ink = [&](std::uint64_t y, std::uint64_t k) {
        out.seekp(static_cast<std::streamoff>(sizeof header + (y * kLayers + k) * nSlot));
        out.write(sFull.data(), static_cast<std::streamsize>(sFull.size()));
    };
    for (std::uint64_t k = 0; k < kLayers; ++k) {
        ink(7, k);
        for (std::uint64_t y = 1000 + 100 * k; y < kHeight; y += 4096)
            ink(y, k);
    }
    out.close();
    fs::resize_file(path, sizeof header + nSlot * kLayers * kHeight);
    return path.string();
}

struct StreamingCase {
    const char* pszName;
    std::vector<std::string> args; // after the input file
    std::function<void(const fs::path& dir, const GuardedResult&)> check;
};

class CliStreamingTest : public CliFixture, public testing::WithParamInterface<StreamingCase> {};

// Each command works through the job in bands: under an address-space limit a quarter of the
// decoded job's size it still succeeds, with the figures or images of the whole job.
TEST_P(CliStreamingTest, WorksOnAJobFourTimesTheMemoryItMayHave) {
#ifdef TINTARIUM_SANITIZED
    GTEST_SKIP() << "the sanitizer reserves terabytes of shadow address space, so an "
                    "address-space limit cannot be tested in this build";
#endif
    const StreamingCase& c = GetParam();
    const std::string sInput = WriteBigInkedPrn(PathOf("big.prn"));
    std::vector<std::string> args{c.args[0], sInput};
    args.insert(args.end(), c.args.begin() + 1, c.args.end());
    const GuardedResult r = RunGuarded(m_dir.Path(), args, [] {
        const rlimit limit{512 * kMiB, 512 * kMiB};
        return ::setrlimit(RLIMIT_AS, &limit) == 0;
    });
    ASSERT_TRUE(r.status) << "the tool was killed or hung; stderr: " << r.sErr;
    ASSERT_EQ(*r.status, 0) << r.sErr;
    c.check(m_dir.Path(), r);
}

// Whether row y of layer k of the big job is inked.
bool BigRowInked(std::uint64_t y, std::uint64_t k) {
    return y == 7 || (y % 4096 == 1000 + 100 * k);
}

// Reads a .png row by row and hands each row to fnRow(y, pRow); false when it cannot be read.
bool ForEachPngRow(const fs::path& path, std::uint32_t& nWidth, std::uint32_t& nHeight,
                   int& nChannels,
                   const std::function<void(std::uint32_t, const std::uint8_t*)>& fnRow) {
    std::FILE* pFile = std::fopen(path.c_str(), "rb");
    if (!pFile) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<std::uint8_t> row;
    bool bOk = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, pFile);
        png_read_info(png, info);
        nWidth = png_get_image_width(png, info);
        nHeight = png_get_image_height(png, info);
        nChannels = png_get_channels(png, info);
        row.resize(png_get_rowbytes(png, info));
        for (std::uint32_t y = 0; y < nHeight; ++y) {
            png_read_row(png, row.data(), nullptr);
            fnRow(y, row.data());
        }
        bOk = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(pFile);
    return bOk;
}

// Checks a written layer of the big job row by row: full ink on its inked rows, none elsewhere.
void ExpectBigLayerPng(const fs::path& path, std::uint64_t k) {
    std::uint32_t nWidth = 0, nHeight = 0;
    int nChannels = 0;
    std::uint64_t nWrongRows = 0;
    ASSERT_TRUE(ForEachPngRow(path, nWidth, nHeight, nChannels,
                              [&](std::uint32_t y, const std::uint8_t* pRow) {
                                  const std::uint8_t v = BigRowInked(y, k) ? 255 : 0;
                                  nWrongRows += std::any_of(pRow, pRow + 32768,
                                                            [v](std::uint8_t d) { return d != v; });
                              }))
        << path;
    EXPECT_EQ(nWidth, 32768u);
    EXPECT_EQ(nHeight, 16384u);
    EXPECT_EQ(nChannels, 1);
    EXPECT_EQ(nWrongRows, 0u) << path;
}

// The composite's colour for one dot of each ink, as the whole-image conversion makes it.
std::array<std::uint8_t, 3> WholeCompositeRgb(std::uint8_t c, std::uint8_t m, std::uint8_t y,
                                              std::uint8_t k) {
    std::vector<cv::Mat> layers;
    for (std::uint8_t v : {c, m, y, k})
        layers.emplace_back(1, 1, CV_8UC1, cv::Scalar(v));
    std::vector<cv::Mat> planes; // blue, green, red
    CPrnFile prnFile;
    EXPECT_TRUE(prnFile.CmykToRgb(layers, planes));
    return {planes[2].at<std::uint8_t>(0, 0), planes[1].at<std::uint8_t>(0, 0),
            planes[0].at<std::uint8_t>(0, 0)};
}

const StreamingCase kStreamingCases[] = {
    {"info",
     {"info", "--json"},
     [](const fs::path&, const GuardedResult& r) {
         // Five full rows of 16384 in each layer; one of them inked in all four.
         for (const char* pszPart : {"\"mean_ink_percent\": 0.0305", "\"inked_percent\": 0.0305",
                                     "\"max_percent\": 400.0000", "\"above_300_percent\": 0.0061"})
             EXPECT_TRUE(Contains(r.sOut, pszPart)) << pszPart << "\n" << r.sOut;
         EXPECT_FALSE(Contains(r.sOut, "\"mean_ink_percent\": 0.0000")) << r.sOut;
     }},
    {"info_region_json",
     {"info", "--json", "--region", "0,0,32768,2000"},
     [](const fs::path&, const GuardedResult& r) {
         // Rows 7 and 1000 + 100 k of the region's 2000 are inked in layer k; row 7 in all four.
         for (const char* pszPart : {"\"dots\": 65536000", "\"mean_ink_percent\": 0.1000",
                                     "\"max_percent\": 400.0000", "\"above_limit_dots\": 32768"})
             EXPECT_TRUE(Contains(r.sOut, pszPart)) << pszPart << "\n" << r.sOut;
     }},
    {"info_window_11",
     {"info", "--json", "--window", "11"},
     [](const fs::path&, const GuardedResult& r) {
         // The windows of row 2 are clipped to rows 0-7, of which row 7 holds all four inks:
         // 400 % over 8 rows, the most any window holds.
         for (const char* pszPart :
              {"\"window\": 11", "\"max_percent\": 50.0000", "\"above_limit_dots\": 0"})
             EXPECT_TRUE(Contains(r.sOut, pszPart)) << pszPart << "\n" << r.sOut;
     }},
    {"render_layer_png",
     {"render", "--layer", "2", "-o", "out.png"},
     [](const fs::path& dir, const GuardedResult&) { ExpectBigLayerPng(dir / "out.png", 2); }},
    {"render_all_layers_png",
     {"render", "--layers", "all", "-o", "out"},
     [](const fs::path& dir, const GuardedResult&) {
         for (std::uint64_t k = 0; k < 4; ++k)
             ExpectBigLayerPng(dir / "out" / ("big-layer" + std::to_string(k) + ".png"), k);
     }},
    {"render_composite_fit_png",
     {"render", "--composite", "--fit", "1024x1024", "-o", "out.png"},
     [](const fs::path& dir, const GuardedResult&) {
         // 32 x 32 dots a pixel: row 0 holds the black row 7, row 31 the cyan row 1000, both a
         // thirty-second of the pixel's area; row 1 has no ink.
         std::vector<std::array<std::uint8_t, 3>> firstDots;
         std::uint32_t nWidth = 0, nHeight = 0;
         int nChannels = 0;
         ASSERT_TRUE(ForEachPngRow(dir / "out.png", nWidth, nHeight, nChannels,
                                   [&](std::uint32_t, const std::uint8_t* pRow) {
                                       firstDots.push_back({pRow[0], pRow[1], pRow[2]});
                                   }));
         EXPECT_EQ(nWidth, 1024u);
         EXPECT_EQ(nHeight, 512u);
         ASSERT_EQ(firstDots.size(), 512u);
         EXPECT_EQ(firstDots[1], (std::array<std::uint8_t, 3>{255, 255, 255}));
         EXPECT_LT(firstDots[0][0], 255);
         EXPECT_LT(firstDots[31][0], 255);
         EXPECT_EQ(firstDots[31][1], 255);
     }},
    {"render_separated_tif",
     {"render", "--separated", "-o", "out.tif"},
     [](const fs::path& dir, const GuardedResult&) {
         TIFF* t = TIFFOpen((dir / "out.tif").c_str(), "r");
         ASSERT_NE(t, nullptr);
         std::uint32_t nWidth = 0, nHeight = 0;
         TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &nWidth);
         TIFFGetField(t, TIFFTAG_IMAGELENGTH, &nHeight);
         EXPECT_EQ(nWidth, 32768u);
         EXPECT_EQ(nHeight, 16384u);
         std::vector<std::uint8_t> row(TIFFScanlineSize64(t));
         ASSERT_EQ(row.size(), 4u * 32768);
         std::uint64_t nWrongRows = 0;
         for (std::uint32_t y = 0; y < nHeight; ++y) {
             ASSERT_EQ(TIFFReadScanline(t, row.data(), y, 0), 1);
             for (std::uint32_t x = 0; x < nWidth * 4; ++x)
                 if (row[x] != (BigRowInked(y, x % 4) ? 255 : 0)) {
                     ++nWrongRows;
                     break;
                 }
         }
         TIFFClose(t);
         EXPECT_EQ(nWrongRows, 0u);
     }},
    {"render_composite_png",
     {"render", "--composite", "-o", "out.png"},
     [](const fs::path& dir, const GuardedResult&) {
         std::uint32_t nWidth = 0, nHeight = 0;
         int nChannels = 0;
         std::uint64_t nWrongRows = 0;
         ASSERT_TRUE(ForEachPngRow(
             dir / "out.png", nWidth, nHeight, nChannels,
             [&](std::uint32_t y, const std::uint8_t* pRow) {
                 std::uint8_t inks[4];
                 for (std::uint64_t k = 0; k < 4; ++k)
                     inks[k] = BigRowInked(y, k) ? 255 : 0;
                 static std::map<std::uint32_t, std::array<std::uint8_t, 3>> colours;
                 const std::uint32_t nKey = inks[0] | inks[1] << 8 | std::uint32_t{inks[2]} << 16 |
                                            std::uint32_t{inks[3]} << 24;
                 if (!colours.count(nKey))
                     colours[nKey] = WholeCompositeRgb(inks[0], inks[1], inks[2], inks[3]);
                 const auto& rgb = colours[nKey];
                 for (std::uint32_t x = 0; x < 32768; ++x)
                     if (pRow[3 * x] != rgb[0] || pRow[3 * x + 1] != rgb[1] ||
                         pRow[3 * x + 2] != rgb[2]) {
                         ++nWrongRows;
                         break;
                     }
             }));
         EXPECT_EQ(nChannels, 3);
         EXPECT_EQ(nHeight, 16384u);
         EXPECT_EQ(nWrongRows, 0u);
     }},
};

INSTANTIATE_TEST_SUITE_P(Commands, CliStreamingTest, testing::ValuesIn(kStreamingCases),
                         [](const testing::TestParamInfo<StreamingCase>& info) {
                             return std::string(info.param.pszName);
                         });

class CliImportLimitTest : public CliFixture {};

// import reads the TIFF's strips and writes the .prn row by row: under an address-space limit a
// quarter of the decoded job's size, the separated TIFF of the big job goes back to the same
// bytes, plain and dithered to the same depth (codes of the depth written are kept either way).
TEST_F(CliImportLimitTest, ImportsAJobFourTimesTheMemoryItMayHave) {
#ifdef TINTARIUM_SANITIZED
    GTEST_SKIP() << "the sanitizer reserves terabytes of shadow address space, so an "
                    "address-space limit cannot be tested in this build";
#endif
    const std::string sInput = WriteBigInkedPrn(PathOf("big.prn"));
    const CliResult tiff = Run({"render", sInput, "--separated", "--keep-depth", "-o", "big.tif"});
    ASSERT_EQ(tiff.nStatus, 0) << tiff.sErr;
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, std::vector<std::string>{"--dither"}}) {
        std::vector<std::string> args{"import", "big.tif", "-o", "back.prn"};
        args.insert(args.end(), options.begin(), options.end());
        const GuardedResult r = RunGuarded(m_dir.Path(), args, [] {
            const rlimit limit{512 * kMiB, 512 * kMiB};
            return ::setrlimit(RLIMIT_AS, &limit) == 0;
        });
        ASSERT_TRUE(r.status) << "the tool was killed or hung; stderr: " << r.sErr;
        ASSERT_EQ(*r.status, 0) << r.sErr;
        // Compared a few MB at a time: the files are 256 MiB.
        std::ifstream a(sInput, std::ios::binary), b(PathOf("back.prn"), std::ios::binary);
        std::vector<char> bytesA(4 * kMiB), bytesB(4 * kMiB);
        std::uint64_t nAt = 0;
        bool bSame = true;
        while (bSame && a && b) {
            a.read(bytesA.data(), static_cast<std::streamsize>(bytesA.size()));
            b.read(bytesB.data(), static_cast<std::streamsize>(bytesB.size()));
            bSame = a.gcount() == b.gcount() &&
                    std::equal(bytesA.begin(), bytesA.begin() + a.gcount(), bytesB.begin());
            nAt += static_cast<std::uint64_t>(a.gcount());
        }
        EXPECT_TRUE(bSame && a.eof() && b.eof()) << "differs near byte " << nAt;
    }
}

// A TIFF whose data does carry its size but whose one row, decoded, needs more memory than the
// process may have (2^27 dots of 8 inks at 1 bit: 128 MiB of samples, a sparse file, 1 GiB of
// decoded dots) is refused with the figures before the band is allocated.
TEST_F(CliImportLimitTest, RefusesARowThatDoesNotFitWithTheFigures) {
#ifdef TINTARIUM_SANITIZED
    GTEST_SKIP() << "the sanitizer reserves terabytes of shadow address space, so an "
                    "address-space limit cannot be tested in this build";
#endif
    constexpr std::uint32_t kWidth = 1u << 27;
    const std::string sIfd = CraftedTiff::Separated(kWidth, 1, 8, 1)
                                 .Strips({std::string(8, '\0')}, std::vector<std::uint32_t>{kWidth})
                                 .Bytes();
    WriteBytes("wide.tif", sIfd);
    fs::resize_file(PathOf("wide.tif"), 8 + std::uint64_t{kWidth});
    const GuardedResult r = RunGuarded(m_dir.Path(), {"import", "wide.tif", "-o", "out.prn"}, [] {
        const rlimit limit{512 * kMiB, 512 * kMiB};
        return ::setrlimit(RLIMIT_AS, &limit) == 0;
    });
    ASSERT_TRUE(r.status) << "the tool was killed or hung; stderr: " << r.sErr;
    EXPECT_EQ(*r.status, 1) << r.sErr;
    EXPECT_TRUE(
        Contains(r.sErr, "wide.tif: not enough memory to open this file: it needs 1.2 GB, "))
        << r.sErr;
    EXPECT_FALSE(fs::exists(PathOf("out.prn")));
}

} // namespace
