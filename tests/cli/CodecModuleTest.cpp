// The image codecs are a module loaded only by the commands that need them: copies of the program
// in folders with and without the module show that it is found where an installation puts it,
// that every format the tool writes itself works without it, and that a command needing it fails
// cleanly when it is missing, damaged or answers wrongly.
#include "CliFixture.h"

#include "tests/support/FileBytes.h"

#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <png.h>

namespace fs = std::filesystem;

namespace {

// The module's folder in an installation whose programs are in the folder bin.
fs::path InstalledFolder(const fs::path& bin) {
    return (bin / TINTARIUM_CODEC_FOLDER_FROM_PROGRAM).lexically_normal();
}

// The file of a shared library the tests link that is not the module: libpng's.
fs::path ForeignLibrary() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&png_access_version_number), &info) == 0 ||
        !info.dli_fname)
        return {};
    return info.dli_fname;
}

// Puts a copy of the program at program, and the module, when given, at module: the built
// module, or a file of sModuleBytes, or a copy of the file foreign.
void Lay(const fs::path& program, const std::optional<fs::path>& module,
         const std::string& sModuleBytes = {}, const fs::path& foreign = {}) {
    fs::create_directories(program.parent_path());
    // A hard link where the build and the scratch folder share a file system, else a copy: the
    // program finds the module from the name it was started by, not from the file's contents.
    std::error_code error;
    fs::create_hard_link(TINTARIUM_CLI_PATH, program, error);
    if (error) fs::copy_file(TINTARIUM_CLI_PATH, program);
    if (!module) return;
    fs::create_directories(module->parent_path());
    if (!foreign.empty())
        fs::copy_file(foreign, *module);
    else if (sModuleBytes.empty())
        fs::copy_file(TINTARIUM_CODEC_MODULE_PATH, *module);
    else
        std::ofstream(*module, std::ios::binary) << sModuleBytes;
}

class CodecModuleTest : public CliFixture {
protected:
    static void SetUpTestSuite() {
        s_pPrograms = std::make_unique<ScratchDir>("tintarium-codecs");
        const fs::path root = s_pPrograms->Path();
        const std::string sModule = fs::path(TINTARIUM_CODEC_MODULE_PATH).filename().string();
        Lay(root / "bare" / "tintarium-cli", std::nullopt);
        Lay(root / "usr" / "bin" / "tintarium-cli",
            InstalledFolder(root / "usr" / "bin") / sModule);
        Lay(root / "damaged" / "tintarium-cli", root / "damaged" / sModule, "not a module");
        Lay(root / "foreign" / "tintarium-cli", root / "foreign" / sModule, {}, ForeignLibrary());
        Lay(root / "stand-in" / "tintarium-cli", root / "stand-in" / sModule, {},
            TINTARIUM_STAND_IN_CODEC_MODULE_PATH);
    }
    static void TearDownTestSuite() { s_pPrograms.reset(); }

    void SetUp() override {
        WritePrn("job.prn", KnownLayers());
        ASSERT_TRUE(cv::imwrite(PathOf("photo.png"), cv::Mat(3, 5, CV_8UC3, cv::Scalar(1, 2, 3))));
    }

    // Runs the copy of the program in the named layout.
    CliResult RunCopy(const std::string& sLayout, const std::vector<std::string>& args) const {
        const fs::path program = sLayout == "installed"
                                     ? s_pPrograms->Path() / "usr" / "bin" / "tintarium-cli"
                                     : s_pPrograms->Path() / sLayout / "tintarium-cli";
        return RunProgram(program.string(), args);
    }

    static std::unique_ptr<ScratchDir> s_pPrograms;
};

std::unique_ptr<ScratchDir> CodecModuleTest::s_pPrograms;

// A command of the program without the module, and the file it writes ("" for none).
struct WithoutModuleCase {
    const char* pName;
    std::vector<std::string> args;
    const char* pOutput;
};

class WorksWithoutModuleTest : public CodecModuleTest,
                               public ::testing::WithParamInterface<WithoutModuleCase> {};

// The formats the tool writes itself, and `info`, give what the program with the module gives.
TEST_P(WorksWithoutModuleTest, GivesWhatTheFullProgramGives) {
    const WithoutModuleCase& c = GetParam();
    const CliResult bare = RunCopy("bare", c.args);
    ASSERT_EQ(bare.nStatus, 0) << bare.sErr;
    EXPECT_EQ(bare.sErr, "");
    const std::string sBare = *c.pOutput ? FileBytes(PathOf(c.pOutput)) : bare.sOut;
    EXPECT_NE(sBare, "");
    const CliResult full = Run(c.args);
    ASSERT_EQ(full.nStatus, 0) << full.sErr;
    const std::string sFull = *c.pOutput ? FileBytes(PathOf(c.pOutput)) : full.sOut;
    EXPECT_EQ(sBare, sFull);
}

const WithoutModuleCase kWithoutModuleCases[] = {
    {"Info", {"info", "job.prn"}, ""},
    {"InfoJson", {"info", "job.prn", "--json"}, ""},
    {"LayerAsPgm", {"render", "job.prn", "--layer", "1", "-o", "l.pgm"}, "l.pgm"},
    {"LayerAsPpm", {"render", "job.prn", "--layer", "3", "-o", "l.ppm"}, "l.ppm"},
    {"CompositeAsPng", {"render", "job.prn", "--composite", "-o", "c.png"}, "c.png"},
    {"CompositeAsTif", {"render", "job.prn", "--composite", "-o", "c.tif"}, "c.tif"},
    {"LayerAsTiff", {"render", "job.prn", "--layer", "0", "-o", "l.tiff"}, "l.tiff"},
    {"AllLayersAsPng",
     {"render", "job.prn", "--layers", "all", "--format", "png", "-o", "."},
     "job-layer2.png"},
    {"PreviewAsPpm", {"render", "job.prn", "--composite", "--fit", "2x2", "-o", "p.ppm"}, "p.ppm"},
    {"SeparatedTiff", {"render", "job.prn", "--separated", "-o", "s.tif"}, "s.tif"},
    {"Testchart", {"testchart", "-o", "chart.prn", "--size", "120x120"}, "chart.prn"},
};

INSTANTIATE_TEST_SUITE_P(Cases, WorksWithoutModuleTest, ::testing::ValuesIn(kWithoutModuleCases),
                         [](const auto& info) { return std::string(info.param.pName); });

// A command that needs the codecs, and what it would have written.
struct NeedsModuleCase {
    const char* pName;
    std::vector<std::string> args;
    const char* pOutput;
    const char* pNamed; // what the message names as needing the codecs
};

class NeedsModuleTest : public CodecModuleTest,
                        public ::testing::WithParamInterface<NeedsModuleCase> {};

TEST_P(NeedsModuleTest, FailsWithTheReasonWhenTheModuleIsMissingAndWritesNothing) {
    const NeedsModuleCase& c = GetParam();
    const CliResult r = RunCopy("bare", c.args);
    EXPECT_EQ(r.nStatus, 1) << r.sErr;
    EXPECT_TRUE(Contains(r.sErr, c.pNamed)) << r.sErr;
    EXPECT_TRUE(Contains(r.sErr, "needs the image codecs module, which cannot be loaded"))
        << r.sErr;
    // The reason names the module and where it was looked for.
    EXPECT_TRUE(Contains(r.sErr, (s_pPrograms->Path() / "bare").string())) << r.sErr;
    EXPECT_TRUE(Contains(r.sErr, InstalledFolder(s_pPrograms->Path() / "bare").string())) << r.sErr;
    EXPECT_FALSE(fs::exists(PathOf(c.pOutput)));
}

TEST_P(NeedsModuleTest, FailsWithTheLoadersReasonWhenTheModuleIsDamaged) {
    const NeedsModuleCase& c = GetParam();
    const CliResult r = RunCopy("damaged", c.args);
    EXPECT_EQ(r.nStatus, 1) << r.sErr;
    EXPECT_TRUE(Contains(r.sErr, c.pNamed)) << r.sErr;
    EXPECT_TRUE(Contains(r.sErr, (s_pPrograms->Path() / "damaged").string())) << r.sErr;
    EXPECT_FALSE(fs::exists(PathOf(c.pOutput)));
}

// A library that loads but is not the module is refused, not called.
TEST_P(NeedsModuleTest, FailsWithTheReasonWhenTheModuleIsAnotherLibrary) {
    const NeedsModuleCase& c = GetParam();
    const CliResult r = RunCopy("foreign", c.args);
    EXPECT_EQ(r.nStatus, 1) << r.sErr;
    EXPECT_TRUE(Contains(r.sErr, c.pNamed)) << r.sErr;
    EXPECT_TRUE(Contains(r.sErr, "is not the module this program needs")) << r.sErr;
    EXPECT_FALSE(fs::exists(PathOf(c.pOutput)));
}

// Installed, the program finds the module in the library folder of its installation.
TEST_P(NeedsModuleTest, WorksWithTheModuleWhereAnInstallationPutsIt) {
    const NeedsModuleCase& c = GetParam();
    const CliResult installed = RunCopy("installed", c.args);
    ASSERT_EQ(installed.nStatus, 0) << installed.sErr;
    const std::string sInstalled = FileBytes(PathOf(c.pOutput));
    fs::remove_all(PathOf(c.pOutput));
    const CliResult full = Run(c.args);
    ASSERT_EQ(full.nStatus, 0) << full.sErr;
    EXPECT_EQ(sInstalled, FileBytes(PathOf(c.pOutput)));
}

const NeedsModuleCase kNeedsModuleCases[] = {
    {"LayerAsBmp", {"render", "job.prn", "--layer", "0", "-o", "l.bmp"}, "l.bmp", ".bmp"},
    {"CompositeAsJpg", {"render", "job.prn", "--composite", "-o", "c.jpg"}, "c.jpg", ".jpg"},
    {"AllLayersAsBmp",
     {"render", "job.prn", "--layers", "all", "--format", "bmp", "-o", "out"},
     "out/job-layer0.bmp",
     ".bmp"},
    {"SeparateImage", {"separate", "photo.png", "-o", "photo.prn"}, "photo.prn", "photo.png"},
};

INSTANTIATE_TEST_SUITE_P(Cases, NeedsModuleTest, ::testing::ValuesIn(kNeedsModuleCases),
                         [](const auto& info) { return std::string(info.param.pName); });

// A module that answers wrongly, as the stand-in is told to, and what the tool must say.
struct FaultyModuleCase {
    const char* pName;
    const char* pBehaviour; // TINTARIUM_STAND_IN_CODECS
    std::vector<std::string> args;
    const char* pOutput;
    const char* pSays;
};

class FaultyModuleTest : public CodecModuleTest,
                         public ::testing::WithParamInterface<FaultyModuleCase> {
protected:
    void TearDown() override { ::unsetenv("TINTARIUM_STAND_IN_CODECS"); }
};

// Success without a result, or a status the interface does not define, is a failure with its
// reason: never an empty file, an empty reason, or a reason that blames the format.
TEST_P(FaultyModuleTest, FailsWithTheReasonAndWritesNothing) {
    const FaultyModuleCase& c = GetParam();
    ASSERT_EQ(::setenv("TINTARIUM_STAND_IN_CODECS", c.pBehaviour, 1), 0);
    const CliResult r = RunCopy("stand-in", c.args);
    EXPECT_EQ(r.nStatus, 1) << r.sErr;
    EXPECT_TRUE(Contains(r.sErr, c.pSays)) << r.sErr;
    EXPECT_FALSE(fs::exists(PathOf(c.pOutput)));
}

const FaultyModuleCase kFaultyModuleCases[] = {
    {"EncoderGivesNoBytes",
     "no-result",
     {"render", "job.prn", "--layer", "0", "-o", "l.bmp"},
     "l.bmp",
     "render: the .bmp format: the codecs module reported the image encoded but gave no bytes "
     "for it"},
    {"EncoderGivesUnknownStatus",
     "unknown-status",
     {"render", "job.prn", "--layer", "0", "-o", "l.bmp"},
     "l.bmp",
     "render: the .bmp format: the codecs module failed (status 99)"},
    {"DecoderGivesNoImage",
     "no-result",
     {"separate", "photo.png", "-o", "photo.prn"},
     "photo.prn",
     "separate: photo.png: the codecs module reported the image decoded but gave no image"},
    {"DecoderGivesUnknownStatus",
     "unknown-status",
     {"separate", "photo.png", "-o", "photo.prn"},
     "photo.prn",
     "separate: photo.png: the codecs module failed (status 99)"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FaultyModuleTest, ::testing::ValuesIn(kFaultyModuleCases),
                         [](const auto& info) { return std::string(info.param.pName); });

} // namespace
