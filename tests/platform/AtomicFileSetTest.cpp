// A set of files replaces its targets all together or not at all, and leaves no temporaries or
// backups behind either way.
#include "platform/AtomicFileSet.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Every entry of the folder with its content ("<folder>" for a folder).
std::map<std::string, std::string> Contents(const fs::path& dir) {
    std::map<std::string, std::string> contents;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        contents[e.path().filename().string()] =
            e.is_directory() ? "<folder>" : FileBytes(e.path());
    return contents;
}

ino_t InodeOf(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

void WriteInto(CFile& file, const std::string& s) {
    file.Write(s.data(), static_cast<UINT>(s.size()));
}

// Layer files 0 and 2 exist already; 1 and 3 are new.
const char* const kNames[] = {"job-layer0.png", "job-layer1.png", "job-layer2.png",
                              "job-layer3.png"};

class AtomicFileSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFileBytes(Path(kNames[0]), "old 0");
        WriteFileBytes(Path(kNames[2]), "old 2");
        fs::create_hard_link(Path(kNames[0]), Path("kept-elsewhere.png"));
    }
    fs::path Path(const std::string& sName) const { return m_dir.Path() / sName; }
    void CreateAll(AtomicFileSet& set) const {
        for (int k = 0; k < 4; ++k)
            WriteInto(set.Create(Path(kNames[k]).string()), "new " + std::to_string(k));
    }

    ScratchDir m_dir{"atomic-file-set"};
};

TEST_F(AtomicFileSetTest, CommitMovesEveryFileIn) {
    AtomicFileSet set;
    CreateAll(set);
    EXPECT_EQ(FileBytes(Path(kNames[0])), "old 0"); // nothing is in place before the commit
    EXPECT_FALSE(fs::exists(Path(kNames[1])));
    set.Commit();
    const std::map<std::string, std::string> expected = {
        {kNames[0], "new 0"},
        {kNames[1], "new 1"},
        {kNames[2], "new 2"},
        {kNames[3], "new 3"},
        {"kept-elsewhere.png", "old 0"},
    };
    EXPECT_EQ(Contents(m_dir.Path()), expected);
}

TEST_F(AtomicFileSetTest, SetThatIsNotCommittedChangesNothing) {
    const auto before = Contents(m_dir.Path());
    {
        AtomicFileSet set;
        CreateAll(set);
    }
    EXPECT_EQ(Contents(m_dir.Path()), before);
}

class AtomicFileSetFailureTest : public AtomicFileSetTest,
                                 public ::testing::WithParamInterface<int> {};

// The k-th target turns into a folder with something in it after its file was written, so that
// the k-th rename fails after the ones before it succeeded.
TEST_P(AtomicFileSetFailureTest, FailedFilePutsEveryReplacedFileBackAndRemovesTheNewOnes) {
    const int k = GetParam();
    const ino_t nOldInode = InodeOf(Path(kNames[0]));
    AtomicFileSet set;
    CreateAll(set);
    fs::remove(Path(kNames[k]));
    fs::create_directory(Path(kNames[k]));
    WriteFileBytes(Path(kNames[k]) / "inside", "x");
    auto expected = Contents(m_dir.Path());

    EXPECT_THROW(set.Commit(), CFileException);
    EXPECT_EQ(Contents(m_dir.Path()), expected);
    if (k != 0) { // the same file is back, so its other names still share it
        EXPECT_EQ(InodeOf(Path(kNames[0])), nOldInode);
    }
}

INSTANTIATE_TEST_SUITE_P(EachPosition, AtomicFileSetFailureTest, ::testing::Range(0, 4),
                         [](const auto& info) { return "File" + std::to_string(info.param); });

TEST_F(AtomicFileSetTest, TwoNamesOfOneFileAreRefused) {
    fs::create_symlink(kNames[2], Path("alias.png"));
    const auto before = Contents(m_dir.Path());
    AtomicFileSet set;
    WriteInto(set.Create(Path(kNames[2]).string()), "first");
    WriteInto(set.Create(Path("alias.png").string()), "second");
    EXPECT_THROW(set.Commit(), CFileException);
    EXPECT_EQ(Contents(m_dir.Path()), before);
}

// The folders a set makes for its files are part of it: they stay when it commits and go when it
// does not, while a folder that was there before stays either way.
class AtomicFileSetFolderTest : public AtomicFileSetTest,
                                public ::testing::WithParamInterface<bool> {};

TEST_P(AtomicFileSetFolderTest, MadeFoldersStayOnlyWhenTheSetCommits) {
    const bool bCommit = GetParam();
    fs::create_directory(Path("there"));
    {
        AtomicFileSet set;
        set.CreateFolders(Path("there/made/inner").string());
        EXPECT_TRUE(fs::is_directory(Path("there/made/inner")));
        WriteInto(set.Create(Path("there/made/inner/job.png").string()), "new");
        if (bCommit) set.Commit();
    }
    EXPECT_TRUE(fs::is_directory(Path("there")));
    EXPECT_EQ(fs::exists(Path("there/made/inner/job.png")), bCommit);
    EXPECT_EQ(fs::exists(Path("there/made")), bCommit);
}

INSTANTIATE_TEST_SUITE_P(Endings, AtomicFileSetFolderTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Committed" : "Dropped"; });

TEST_F(AtomicFileSetTest, FolderUnderAFileIsRefused) {
    AtomicFileSet set;
    try {
        set.CreateFolders(Path(std::string(kNames[0]) + "/inner").string());
        ADD_FAILURE() << "a folder was made under a file";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_lOsError, ENOTDIR);
    }
    EXPECT_EQ(FileBytes(Path(kNames[0])), "old 0");
}

} // namespace
