// What a path names, without opening it: only regular files (or links to them) are files to read.
#include "platform/FileKind.h"
#include "platform/CFile.h"
#include "tests/support/GuardedChild.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

struct KindCase {
    const char* pszName;
    const char* pszPath; // in the scratch folder, or absolute
    FileKind expected;
};

class FileKindTest : public testing::TestWithParam<KindCase> {
protected:
    void SetUp() override {
        m_dir =
            fs::path(testing::TempDir()) / ("tintarium-kind-" + std::string(GetParam().pszName));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "folder");
        std::ofstream(m_dir / "file") << "x";
        ASSERT_EQ(::mkfifo((m_dir / "fifo").c_str(), 0600), 0);
        fs::create_symlink(m_dir / "file", m_dir / "link-to-file");
        fs::create_symlink(m_dir / "fifo", m_dir / "link-to-fifo");
        fs::create_symlink(m_dir / "nowhere", m_dir / "dangling");
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_P(FileKindTest, NamesWhatThePathLeadsTo) {
    const fs::path path = m_dir / GetParam().pszPath; // an absolute path replaces the folder
    EXPECT_EQ(KindOfFile(CString(path.string())), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FileKindTest,
    testing::Values(KindCase{"regular", "file", FileKind::kRegular},
                    KindCase{"link_to_regular", "link-to-file", FileKind::kRegular},
                    KindCase{"missing", "absent", FileKind::kMissing},
                    KindCase{"dangling_link", "dangling", FileKind::kMissing},
                    KindCase{"folder", "folder", FileKind::kOther},
                    KindCase{"fifo", "fifo", FileKind::kOther},
                    KindCase{"link_to_fifo", "link-to-fifo", FileKind::kOther},
                    KindCase{"character_device", "/dev/zero", FileKind::kOther}),
    [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.pszName); });

} // namespace

namespace {

// Opening for reading must not wait for a FIFO's writer, even when the path became a FIFO after
// it was examined: the open itself returns at once.
TEST(CFileReadOpenTest, AFifoWithoutWriterOpensWithoutWaiting) {
    const fs::path dir = fs::path(testing::TempDir()) / "tintarium-kind-open";
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    const std::optional<int> status = RunInGuardedChild([&] {
        CFile file;
        if (!file.Open(CString((dir / "fifo").string()), CFile::modeRead | CFile::typeBinary))
            return 2;
        return file.GetLength() == 0 ? 0 : 3;
    });
    fs::remove_all(dir);
    EXPECT_EQ(status, 0) << "the open blocked or failed";
}

} // namespace
