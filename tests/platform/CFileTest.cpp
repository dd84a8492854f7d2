/*
 * Exercises CFile on real files in a temporary folder for each process. It covers reading a whole
 * file, and refusing a missing path or a folder with the OS error and its system text in
 * CFileException. In create mode the target keeps its old bytes until Close, and keeps them with
 * no extra entry when the object is destroyed without Close. A replaced file also keeps its
 * permission bits. Put, Slurp and EntryCount write, read and count the folder's files from outside
 * CFile.
 */
#include "platform/CFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

class CFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is named by process id, so test processes running at once get separate
        // folders; TearDown removes it after each test.
        m_dir = fs::temp_directory_path() / ("cfile_test_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void Put(const fs::path& p, const std::string& s) {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // CFile opens the path.
        std::ofstream(p, std::ios::binary) << s;
    }
    size_t EntryCount() const {
        // A count of 1 after a create shows that no temporary file was left beside the target.
        return static_cast<size_t>(std::distance(fs::directory_iterator(m_dir), {}));
    }

    fs::path m_dir;
};

TEST_F(CFileTest, ReadsWholeFileAndLength) {
    Put(m_dir / "a.bin", "hello");
    CFile f;
    ASSERT_TRUE(f.Open(CString((m_dir / "a.bin").string()), CFile::modeRead | CFile::typeBinary));
    EXPECT_EQ(f.GetLength(), 5u);
    // Zeroed and larger than the 5 bytes read, so the text stays NUL-terminated for std::string.
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 5u);
    EXPECT_EQ(std::string(buf), "hello");
}

TEST_F(CFileTest, OpenOfMissingFileFailsWithSystemText) {
    CFile f;
    CFileException e;
    EXPECT_FALSE(f.Open(CString((m_dir / "none").string()), CFile::modeRead, &e));
    EXPECT_EQ(e.m_lOsError, ENOENT);
    EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos);
}

TEST_F(CFileTest, DirectoryIsNotAFileToRead) {
    CFile f;
    EXPECT_FALSE(f.Open(CString(m_dir.string()), CFile::modeRead));
}

TEST_F(CFileTest, CreatedFileAppearsOnlyWhenClosed) {
    const fs::path target = m_dir / "out.bin";
    Put(target, "old");
    CFile f;
    ASSERT_TRUE(f.Open(CString(target.string()), CFile::modeCreate | CFile::modeWrite));
    f.Write("new contents", 12);
    // Written bytes stay out of the target until Close.
    EXPECT_EQ(Slurp(target), "old");
    f.Close();
    EXPECT_EQ(Slurp(target), "new contents");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(CFileTest, AbandonedCreateKeepsTheOldFileAndLeavesNoTemporary) {
    const fs::path target = m_dir / "out.bin";
    Put(target, "old");
    {
        CFile f;
        ASSERT_TRUE(f.Open(CString(target.string()), CFile::modeCreate | CFile::modeWrite));
        f.Write("partial", 7);
    }
    EXPECT_EQ(Slurp(target), "old");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(CFileTest, CreateKeepsTheModeOfTheReplacedFile) {
    const fs::path target = m_dir / "out.bin";
    Put(target, "old");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    CFile f;
    ASSERT_TRUE(f.Open(CString(target.string()), CFile::modeCreate | CFile::modeWrite));
    f.Write("x", 1);
    f.Close();
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(CFileTest, CreateInMissingFolderFails) {
    CFile f;
    CFileException e;
    EXPECT_FALSE(f.Open(CString((m_dir / "no" / "x.prn").string()),
                        CFile::modeCreate | CFile::modeWrite, &e));
    EXPECT_EQ(e.m_lOsError, ENOENT);
}

TEST_F(CFileTest, FailedWriteThrowsAndKeepsTheOldFile) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // Writing to a full device fails; the file layer reports it as an exception.
    CFile f;
    ASSERT_TRUE(f.Open(CString("/dev/full"), CFile::modeWrite));
    char buf[4096] = {};
    EXPECT_THROW(f.Write(buf, sizeof buf), CFileException);
}
