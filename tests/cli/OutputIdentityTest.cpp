// No command writes over a file it reads: every output, each file of a set among them, is compared
// with the input by identity, whatever names, links or folders lead to it, before any work.
#include "CliFixture.h"
#include "tests/support/FileBytes.h"

#include <opencv2/imgcodecs.hpp>

namespace fs = std::filesystem;

namespace {

// How the output reaches the input file.
enum class Route { kSamePath, kSymlink, kHardLink, kSymlinkedFolder };

struct WriterCase {
    const char* pName;
    std::vector<std::string> args; // IN and OUT stand for the input and output names
    const char* pExt;              // of both names, so that either may stand for the other
    enum class Input { kPrn, kImage, kTiff } eInput;
};

const WriterCase kWriters[] = {
    {"RenderLayer", {"render", "IN", "--layer", "0", "-o", "OUT"}, ".png", WriterCase::Input::kPrn},
    {"RenderComposite",
     {"render", "IN", "--composite", "-o", "OUT"},
     ".ppm",
     WriterCase::Input::kPrn},
    {"RenderPreview",
     {"render", "IN", "--composite", "--fit", "2x2", "-o", "OUT"},
     ".bmp",
     WriterCase::Input::kPrn},
    {"RenderSeparated",
     {"render", "IN", "--separated", "-o", "OUT"},
     ".tif",
     WriterCase::Input::kPrn},
    {"Separate", {"separate", "IN", "-o", "OUT"}, ".prn", WriterCase::Input::kImage},
    {"Import", {"import", "IN", "-o", "OUT"}, ".prn", WriterCase::Input::kTiff},
};

const Route kRoutes[] = {Route::kSamePath, Route::kSymlink, Route::kHardLink,
                         Route::kSymlinkedFolder};

const char* RouteName(Route e) {
    switch (e) {
    case Route::kSamePath:
        return "SamePath";
    case Route::kSymlink:
        return "Symlink";
    case Route::kHardLink:
        return "HardLink";
    case Route::kSymlinkedFolder:
        return "SymlinkedFolder";
    }
    return "";
}

// Makes sTo a second way to the file sFrom (both in the scratch folder) and returns its name.
std::string SecondRoute(const fs::path& dir, Route eRoute, const std::string& sFrom,
                        const std::string& sTo) {
    switch (eRoute) {
    case Route::kSamePath:
        return sFrom;
    case Route::kSymlink:
        fs::create_symlink(sFrom, dir / sTo);
        return sTo;
    case Route::kHardLink:
        fs::create_hard_link(dir / sFrom, dir / sTo);
        return sTo;
    case Route::kSymlinkedFolder:
        fs::create_directory_symlink(".", dir / "here");
        return "here/" + sFrom;
    }
    return sTo;
}

class OutputIdentityTest : public CliFixture,
                           public ::testing::WithParamInterface<std::tuple<WriterCase, Route>> {
protected:
    // Writes the input the case reads under sName.
    void WriteInput(WriterCase::Input eInput, const std::string& sName) {
        switch (eInput) {
        case WriterCase::Input::kPrn:
            WritePrn(sName, KnownLayers());
            break;
        case WriterCase::Input::kImage:
            ASSERT_TRUE(cv::imwrite(PathOf("image.png"), cv::Mat(3, 4, CV_8UC3, cv::Scalar(9))));
            fs::rename(PathOf("image.png"), PathOf(sName));
            break;
        case WriterCase::Input::kTiff: {
            WritePrn("tiff-source.prn", KnownLayers());
            const CliResult r = Run({"render", "tiff-source.prn", "--separated", "-o", "t.tif"});
            ASSERT_EQ(r.nStatus, 0) << r.sErr;
            fs::rename(PathOf("t.tif"), PathOf(sName));
            break;
        }
        }
    }
};

TEST_P(OutputIdentityTest, OutputThatIsTheInputIsRefusedAndTheInputKept) {
    const auto& [writer, eRoute] = GetParam();
    const std::string sInput = std::string("in") + writer.pExt;
    WriteInput(writer.eInput, sInput);
    const std::string sBefore = FileBytes(PathOf(sInput));
    const std::string sOutput =
        SecondRoute(m_dir.Path(), eRoute, sInput, std::string("out") + writer.pExt);

    std::vector<std::string> args = writer.args;
    for (std::string& sWord : args)
        sWord = sWord == "IN" ? sInput : sWord == "OUT" ? sOutput : sWord;
    const CliResult r = Run(args);
    EXPECT_EQ(r.nStatus, 2) << r.sErr;
    EXPECT_TRUE(Contains(r.sErr, "the output '" + sOutput + "' is the input file")) << r.sErr;
    EXPECT_EQ(FileBytes(PathOf(sInput)), sBefore);
}

INSTANTIATE_TEST_SUITE_P(Writers, OutputIdentityTest,
                         ::testing::Combine(::testing::ValuesIn(kWriters),
                                            ::testing::ValuesIn(kRoutes)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).pName) +
                                    RouteName(std::get<1>(info.param));
                         });

// --layers all writes a file per layer, named after the input, in the folder of -o: any of them
// may lead back to the input.
class LayerSetIdentityTest : public CliFixture, public ::testing::WithParamInterface<Route> {};

TEST_P(LayerSetIdentityTest, LayerFileThatIsTheInputIsRefusedAndTheInputKept) {
    WritePrn("job.prn", KnownLayers());
    const std::string sBefore = FileBytes(PathOf("job.prn"));
    std::string sFolder = "out";
    fs::create_directory(m_dir.Path() / "out");
    switch (GetParam()) {
    case Route::kSymlink:
        fs::create_symlink("../job.prn", m_dir.Path() / "out/job-layer2.png");
        break;
    case Route::kHardLink:
        fs::create_hard_link(m_dir.Path() / "job.prn", m_dir.Path() / "out/job-layer2.png");
        break;
    default: // the folder of -o is a link to a folder where a layer's name is the input's
        fs::create_hard_link(m_dir.Path() / "job.prn", m_dir.Path() / "out/job-layer2.png");
        fs::create_directory_symlink("out", m_dir.Path() / "linked");
        sFolder = "linked";
        break;
    }
    const CliResult r = Run({"render", "job.prn", "--layers", "all", "-o", sFolder});
    EXPECT_EQ(r.nStatus, 2) << r.sErr;
    EXPECT_TRUE(Contains(r.sErr, "job-layer2.png' is the input file")) << r.sErr;
    EXPECT_EQ(FileBytes(PathOf("job.prn")), sBefore);
    EXPECT_FALSE(fs::exists(m_dir.Path() / "out/job-layer0.png"));
}

INSTANTIATE_TEST_SUITE_P(Routes, LayerSetIdentityTest,
                         ::testing::Values(Route::kSymlink, Route::kHardLink,
                                           Route::kSymlinkedFolder),
                         [](const auto& info) { return std::string(RouteName(info.param)); });

} // namespace
