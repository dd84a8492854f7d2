// Writing from the command line: a set of layer files is written whole or not at all, and a file
// the user may not write is refused rather than replaced.
#include "CliFixture.h"
#include "tests/support/FileBytes.h"

#include <fcntl.h>
#include <fstream>
#include <map>
#include <opencv2/imgcodecs.hpp>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Maps each name in dir to its bytes, without recursing, and marks folders "<folder>" so that the
// old state, a folder standing in for a layer included, compares by value.
std::map<std::string, std::string> Contents(const fs::path& dir) {
    std::map<std::string, std::string> contents;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        contents[e.path().filename().string()] =
            e.is_directory() ? "<folder>" : FileBytes(e.path());
    return contents;
}

// Gives the three layers values 40, 80 and 120, so a layer written to the wrong file shows up as a
// mismatch.
std::vector<cv::Mat> ThreeLayers() {
    std::vector<cv::Mat> layers;
    for (int k = 0; k < 3; ++k)
        layers.push_back(cv::Mat(3, 5, CV_8UC1, cv::Scalar(40 * (k + 1))));
    return layers;
}

using WriteSafetyTest = CliFixture;

// Layer 1's name is taken by a folder, so the set fails after layer 0 could have been written.
// Comparing with the snapshot shows that layer 0 and layer 2 keep their old bytes and that no
// extra file is left behind.
TEST_F(WriteSafetyTest, AllLayersFailingHalfWayKeepTheOldFilesAndAddNone) {
    WritePrn("job.prn", ThreeLayers());
    const fs::path out = m_dir.Path() / "out";
    fs::create_directory(out);
    WriteBytes("out/job-layer0.png", "old layer 0");
    fs::create_directory(out / "job-layer1.png"); // cannot be replaced by a file
    WriteBytes("out/job-layer2.png", "old layer 2");
    const auto before = Contents(out);

    CliResult r = Run({"render", "job.prn", "--layers", "all", "-o", "out"});
    EXPECT_EQ(r.nStatus, 1) << r.sErr;
    EXPECT_NE(r.sErr.find("job-layer1.png"), std::string::npos) << r.sErr;
    EXPECT_EQ(Contents(out), before);
}

// Only layer 1 exists beforehand; exactly three entries afterwards means it was replaced and
// nothing else was left beside the layers.
TEST_F(WriteSafetyTest, AllLayersReplaceTheOldFilesTogether) {
    WritePrn("job.prn", ThreeLayers());
    fs::create_directory(m_dir.Path() / "out");
    WriteBytes("out/job-layer1.png", "old layer 1");
    CliResult r = Run({"render", "job.prn", "--layers", "all", "-o", "out"});
    ASSERT_EQ(r.nStatus, 0) << r.sErr;
    const auto contents = Contents(m_dir.Path() / "out");
    ASSERT_EQ(contents.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        const std::string sName = "out/job-layer" + std::to_string(k) + ".png";
        const cv::Mat image = cv::imread(PathOf(sName), cv::IMREAD_UNCHANGED);
        ASSERT_FALSE(image.empty()) << sName;
        // The != mask is nonzero wherever the read image differs from its layer, so a count of
        // zero means an exact match.
        EXPECT_EQ(cv::countNonZero(image != ThreeLayers()[k]), 0) << sName;
    }
}

// A set that fails takes away the folders it made for its files, and only those: here the files
// outgrow the size limit the shell sets (with SIGXFSZ ignored, a write past it fails with EFBIG).
TEST_F(WriteSafetyTest, AllLayersFailingTakeAwayTheFoldersTheyMade) {
    std::vector<cv::Mat> noise(3, cv::Mat(120, 160, CV_8UC1));
    cv::RNG rng(17);
    for (cv::Mat& layer : noise) {
        layer = cv::Mat(120, 160, CV_8UC1);
        rng.fill(layer, cv::RNG::UNIFORM, 0, 256);
    }
    WritePrn("job.prn", noise);
    fs::create_directory(m_dir.Path() / "kept");
    // The shell ignores SIGXFSZ and caps file size before exec replaces it with the tool, so the
    // cap applies to the tool and the status is the tool's own. The layers are random, so PNG
    // compression cannot shrink them under the cap.
    const std::string sCommand = "trap '' XFSZ; ulimit -f 8; exec '" +
                                 std::string(TINTARIUM_CLI_PATH) +
                                 "' render job.prn --layers all -o kept/made/inner";
    CliResult r = RunProgram("/bin/sh", {"-c", sCommand});
    EXPECT_EQ(r.nStatus, 1) << r.sErr;
    EXPECT_TRUE(Contains(r.sErr, "cannot write")) << r.sErr;
    EXPECT_TRUE(fs::is_directory(m_dir.Path() / "kept"));
    // The folder that existed beforehand stays, while kept/made, which the tool had to create for
    // kept/made/inner, is gone.
    EXPECT_FALSE(fs::exists(m_dir.Path() / "kept/made"));
}

// A file the unprivileged user may or may not write, and whether writing it succeeds.
struct PermissionCase {
    const char* pName;
    bool bOwnedByUser; // else owned by root
    mode_t nMode;
    bool bInLockedFolder; // in a folder only root may write
    // The expected outcome: true when the tool must replace the file, false when it must refuse.
    bool bWritten;
};

class UnprivilegedWriteTest : public CliFixture,
                              public ::testing::WithParamInterface<PermissionCase> {};

// The same id that RunAsNobody passes to setpriv, so file ownership can be set to and compared
// with the user the tool runs as.
constexpr uid_t kNobody = 65534;
constexpr const char* kSetpriv = "/usr/bin/setpriv";

// Runs the tool as the unprivileged user in the scratch folder; returns the exit status.
int RunAsNobody(const fs::path& dir, const std::vector<std::string>& args, std::string& sErr) {
    const fs::path errPath = dir / "stderr.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fdErr = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int fdNull = ::open("/dev/null", O_WRONLY);
        if (fdErr < 0 || fdNull < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
        ::dup2(fdErr, STDERR_FILENO);
        ::dup2(fdNull, STDOUT_FILENO);
        // argv points into the strings held by words, so words must stay alive until execv.
        std::vector<std::string> words = {kSetpriv, "--reuid=65534", "--regid=65534",
                                          "--clear-groups", TINTARIUM_CLI_PATH};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& s : words)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        ::execv(kSetpriv, argv.data());
        ::_exit(127);
    }
    int nWait = 0;
    while (::waitpid(pid, &nWait, 0) < 0 && errno == EINTR) {
    }
    sErr = FileBytes(errPath);
    fs::remove(errPath);
    return WIFEXITED(nWait) ? WEXITSTATUS(nWait) : -1;
}

TEST_P(UnprivilegedWriteTest, OnlyFilesTheUserMayWriteAreReplaced) {
    // Root is needed to chown the target to another user and to create a folder that user cannot
    // write.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up files for another user";
    if (::access(kSetpriv, X_OK) != 0) GTEST_SKIP() << "needs setpriv to run as another user";
    const PermissionCase& c = GetParam();
    // The scratch folder is opened to everyone, so only the target's own owner and mode, or the
    // locked folder, decide the outcome.
    ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0777), 0);
    fs::path folder = m_dir.Path();
    if (c.bInLockedFolder) {
        folder /= "locked";
        fs::create_directory(folder);
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    }
    const fs::path target = folder / "chart.prn";
    // WriteBytes takes a path relative to the scratch folder, the same form the tool gets after
    // the child's chdir.
    WriteBytes(fs::relative(target, m_dir.Path()).string(), "old");
    if (c.bOwnedByUser) {
        ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
    }
    // The mode is set last so the file carries exactly the case's mode, which is compared at the
    // end.
    ASSERT_EQ(::chmod(target.c_str(), c.nMode), 0);

    std::string sErr;
    const int nStatus = RunAsNobody(
        m_dir.Path(),
        {"testchart", "-o", fs::relative(target, m_dir.Path()).string(), "--size", "120x120"},
        sErr);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    if (c.bWritten) {
        EXPECT_EQ(nStatus, 0) << sErr;
        EXPECT_NE(FileBytes(target), "old");
        // A replacement keeps the user as owner, and with the mode check below this shows that the
        // replacement keeps the old file's owner and mode.
        EXPECT_EQ(st.st_uid, kNobody);
    } else {
        EXPECT_EQ(nStatus, 1) << sErr;
        EXPECT_NE(sErr.find("Permission denied"), std::string::npos) << sErr;
        EXPECT_NE(sErr.find("chart.prn"), std::string::npos) << sErr;
        EXPECT_EQ(FileBytes(target), "old");
        EXPECT_EQ(fs::directory_iterator(folder)->path().filename(), "chart.prn");
    }
    // Masking with 07777 drops the file type bits, keeping the permission, setuid, setgid and
    // sticky bits for comparison.
    EXPECT_EQ(st.st_mode & 07777, c.nMode); // kept by a replacement, untouched by a refusal
}

// Only a file owned by the user, writable by it and in a folder it may write is replaced;
// read-only mode, root ownership or a locked folder each must lead to a refusal.
const PermissionCase kPermissionCases[] = {
    {"OwnWritableFile", true, 0644, false, true},
    {"OwnReadOnlyFile", true, 0444, false, false},
    {"RootsFile", false, 0644, false, false},
    {"OwnFileInFolderOnlyRootMayWrite", true, 0644, true, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnprivilegedWriteTest, ::testing::ValuesIn(kPermissionCases),
                         [](const auto& info) { return std::string(info.param.pName); });

} // namespace
