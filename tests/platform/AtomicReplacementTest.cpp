// Replacing a file: links followed, owners and modes kept, special files never renamed over, and
// nothing half-written under the target's name or left behind, with either kind of temporary.
#include "platform/AtomicReplacement.h"
#include "platform/CFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Temporary = AtomicReplacement::Temporary;

// Lists the folder's own entries without descending into subfolders. The tests use it to show that
// no temporary or backup is left next to the target.
std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// The content goes in through a single raw write(), and that call must take all of it. If it does
// not, the ASSERT returns from this helper before Commit runs, so the test fails without the file
// being replaced.
void Replace(const fs::path& path, const std::string& sContent, Temporary eTemporary) {
    AtomicReplacement replacement(path.string(), eTemporary);
    ASSERT_EQ(::write(replacement.Fd(), sContent.data(), sContent.size()),
              static_cast<ssize_t>(sContent.size()));
    replacement.Commit();
}

// Probes whether the folder's file system supports O_TMPFILE. A file opened this way and closed
// without being linked has no name and disappears, so the probe leaves nothing behind.
bool UnnamedFilesWork(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

class AtomicReplacementTest : public ::testing::TestWithParam<Temporary> {
protected:
    ScratchDir m_dir{"atomic-replacement"};
    fs::path Path(const std::string& sName) const { return m_dir.Path() / sName; }
};

// The chain has two relative hops, job.prn to hop to real/job.prn. Only the final regular file may
// change: both links must still be links with the same targets. Neither folder may gain a
// temporary.
TEST_P(AtomicReplacementTest, SymbolicLinkStaysAndTheFileItNamesIsReplaced) {
    fs::create_directory(Path("real"));
    WriteFileBytes(Path("real/job.prn"), "old");
    fs::create_symlink("real/job.prn", Path("hop"));
    fs::create_symlink("hop", Path("job.prn")); // a chain of relative links
    Replace(Path("job.prn"), "new", GetParam());
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Path("job.prn"))));
    EXPECT_EQ(fs::read_symlink(Path("job.prn")), "hop");
    EXPECT_EQ(FileBytes(Path("real/job.prn")), "new");
    EXPECT_EQ(Names(m_dir.Path()), (std::set<std::string>{"hop", "job.prn", "real"}));
    EXPECT_EQ(Names(Path("real")), (std::set<std::string>{"job.prn"}));
}

// The replacement must be a new file rather than an overwrite in place. archive.prn keeps the old
// inode with "old" in it, and its link count drops from 2 to 1.
TEST_P(AtomicReplacementTest, HardLinkIsSplitAndTheOtherNameKeepsTheOldContent) {
    WriteFileBytes(Path("job.prn"), "old");
    fs::create_hard_link(Path("job.prn"), Path("archive.prn"));
    Replace(Path("job.prn"), "new", GetParam());
    EXPECT_EQ(FileBytes(Path("job.prn")), "new");
    EXPECT_EQ(FileBytes(Path("archive.prn")), "old");
    EXPECT_EQ(fs::hard_link_count(Path("archive.prn")), 1u);
}

// Mode 02640 sets the setgid bit, and the check masks with 07777, so the special bits must survive
// as well as the permission bits.
TEST_P(AtomicReplacementTest, ModeOwnerAndGroupAreKept) {
    WriteFileBytes(Path("job.prn"), "old");
    const bool bRoot = ::geteuid() == 0;
    // Only root may give a file away; anyone else keeps its own ids, which are checked then.
    const uid_t nUid = bRoot ? 65534 : ::geteuid();
    const gid_t nGid = bRoot ? 65534 : ::getegid();
    if (bRoot) {
        ASSERT_EQ(::chown(Path("job.prn").c_str(), nUid, nGid), 0);
    }
    ASSERT_EQ(::chmod(Path("job.prn").c_str(), 02640), 0);
    Replace(Path("job.prn"), "new", GetParam());
    struct stat st {};
    ASSERT_EQ(::stat(Path("job.prn").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 02640u);
    EXPECT_EQ(st.st_uid, nUid);
    EXPECT_EQ(st.st_gid, nGid);
    EXPECT_EQ(FileBytes(Path("job.prn")), "new");
}

// With umask 022 a new file comes out 0644, which is 0666 with the group and other write bits
// masked off. The caller's umask is restored straight after, so later tests are not affected by
// it.
TEST_P(AtomicReplacementTest, NewFileGetsTheCreationModeUnderTheUmask) {
    const mode_t nMask = ::umask(022);
    Replace(Path("job.prn"), "new", GetParam());
    ::umask(nMask);
    struct stat st {};
    ASSERT_EQ(::stat(Path("job.prn").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// Stage gives the temporary its name beside the target. If the object is destroyed without Commit,
// that named file must still be removed.
TEST_P(AtomicReplacementTest, DiscardedReplacementLeavesTheTargetAndNoTemporary) {
    WriteFileBytes(Path("job.prn"), "old");
    {
        AtomicReplacement replacement(Path("job.prn").string(), GetParam());
        ASSERT_EQ(::write(replacement.Fd(), "partial", 7), 7);
        replacement.Stage(); // even a whole, named temporary goes
    }
    EXPECT_EQ(FileBytes(Path("job.prn")), "old");
    EXPECT_EQ(Names(m_dir.Path()), std::set<std::string>{"job.prn"});
}

// The constructor itself has to throw, with EISDIR, before it creates anything. The folder stays
// and gains no sibling.
TEST_P(AtomicReplacementTest, FolderIsRefusedAndStays) {
    fs::create_directory(Path("job.prn"));
    try {
        AtomicReplacement replacement(Path("job.prn").string(), GetParam());
        FAIL() << "a folder was taken for a file";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_lOsError, EISDIR);
    }
    EXPECT_TRUE(fs::is_directory(Path("job.prn")));
    EXPECT_EQ(Names(m_dir.Path()), std::set<std::string>{"job.prn"});
}

INSTANTIATE_TEST_SUITE_P(Temporaries, AtomicReplacementTest,
                         ::testing::Values(Temporary::kUnnamedWherePossible, Temporary::kNamed),
                         [](const auto& info) {
                             return info.param == Temporary::kNamed ? "Named" : "Unnamed";
                         });

// These cases go through CFile::Open, which the writes in the tests above do not use.
class SpecialTargetTest : public ::testing::Test {
protected:
    ScratchDir m_dir{"special-target"};
};

// The open must fail at once with ENXIO rather than block waiting for a reader. POSIX gives
// exactly this error for a non-blocking write-only open of a FIFO that has no reader.
TEST_F(SpecialTargetTest, FifoWithoutReaderIsRefusedAtOnce) {
    const fs::path fifo = m_dir.Path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(CString(fifo.string()), CFile::modeCreate | CFile::modeWrite, &error));
    EXPECT_EQ(error.m_lOsError, ENXIO);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(Names(m_dir.Path()), std::set<std::string>{"pipe"});
}

// The reader is opened first and non-blocking, so it neither blocks here nor leaves the writer's
// open waiting. The seven bytes written must come out of the pipe itself rather than out of any
// file that replaced it.
TEST_F(SpecialTargetTest, FifoWithReaderIsWrittenInPlace) {
    const fs::path fifo = m_dir.Path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int fdReader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fdReader, 0);
    CFile file;
    ASSERT_TRUE(file.Open(CString(fifo.string()), CFile::modeCreate | CFile::modeWrite));
    file.Write("through", 7);
    file.Close();
    char buffer[16] = {};
    EXPECT_EQ(::read(fdReader, buffer, sizeof buffer), 7);
    ::close(fdReader);
    EXPECT_EQ(std::string(buffer), "through");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(Names(m_dir.Path()), std::set<std::string>{"pipe"});
}

TEST_F(SpecialTargetTest, LinkToAPipeWritesIntoThePipe) {
    // As "-o /dev/stdout" does when the output is piped: the link names no file to follow.
    int fds[2] = {-1, -1};
    ASSERT_EQ(::pipe(fds), 0);
    const fs::path link = m_dir.Path() / "stdout";
    // Through /proc the link points to the pipe's write end, which is Linux-specific.
    fs::create_symlink("/proc/self/fd/" + std::to_string(fds[1]), link);
    CFile file;
    ASSERT_TRUE(file.Open(CString(link.string()), CFile::modeCreate | CFile::modeWrite));
    file.Write("piped", 5);
    file.Close();
    ::close(fds[1]);
    char buffer[16] = {};
    EXPECT_EQ(::read(fds[0], buffer, sizeof buffer), 5);
    ::close(fds[0]);
    EXPECT_EQ(std::string(buffer), "piped");
    EXPECT_EQ(Names(m_dir.Path()), std::set<std::string>{"stdout"});
}

// SIGKILL cannot be caught, so no cleanup code can run in the child. Only a temporary without a
// name can vanish together with the process, which is why the test is skipped where such files
// cannot be made.
TEST_F(SpecialTargetTest, KilledWriteLeavesOnlyTheOldFile) {
    if (!UnnamedFilesWork(m_dir.Path()))
        GTEST_SKIP() << "the scratch folder's file system makes no unnamed temporary files";
    const fs::path target = m_dir.Path() / "job.prn";
    WriteFileBytes(target, "old");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        CFile file;
        if (!file.Open(CString(target.string()), CFile::modeCreate | CFile::modeWrite)) ::_exit(1);
        const std::string sBlock(1 << 16, 'x');
        // Sixteen blocks of 64 KiB, 1 MiB in all, are written before the process dies.
        for (int i = 0; i < 16; ++i)
            file.Write(sBlock.data(), static_cast<UINT>(sBlock.size()));
        ::raise(SIGKILL); // dies before Close, as a crash or power loss would
        ::_exit(2);
    }
    int nStatus = 0;
    ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == SIGKILL) << nStatus;
    EXPECT_EQ(FileBytes(target), "old");
    EXPECT_EQ(Names(m_dir.Path()), std::set<std::string>{"job.prn"});
}

// Stopped by a signal that can be caught, a write leaves no temporary under any name, whether
// it was a named one from the start (file systems without unnamed files) or just staged, and the
// process still dies by that signal.
struct StopCase {
    const char* pName;
    int nSignal;
    Temporary eTemporary;
    bool bStaged; // given its temporary name before the signal
};

class StoppedWriteTest : public ::testing::TestWithParam<StopCase> {
protected:
    ScratchDir m_dir{"stopped-write"};
};

// Unlike the SIGKILL case, this goes through AtomicReplacement directly. The named kind runs even
// where unnamed files are unavailable.
TEST_P(StoppedWriteTest, LeavesOnlyTheOldFile) {
    const StopCase& c = GetParam();
    if (c.eTemporary == Temporary::kUnnamedWherePossible && !UnnamedFilesWork(m_dir.Path()))
        GTEST_SKIP() << "the scratch folder's file system makes no unnamed temporary files";
    const fs::path target = m_dir.Path() / "job.prn";
    WriteFileBytes(target, "old");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        AtomicReplacement replacement(target.string(), c.eTemporary);
        const std::string sBlock(1 << 16, 'x');
        if (::write(replacement.Fd(), sBlock.data(), sBlock.size()) < 0) ::_exit(1);
        if (c.bStaged) replacement.Stage();
        // Exit code 3 means the scratch folder did not hold exactly the target and one temporary
        // at this point. That check proves a named file really existed and had to be cleaned up
        // afterwards.
        if (Names(m_dir.Path()).size() != 2) ::_exit(3); // the temporary has a name
        ::raise(c.nSignal);
        ::_exit(2);
    }
    int nStatus = 0;
    ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
    // The child must still die by the very signal it raised, not exit normally after cleaning up.
    ASSERT_TRUE(WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == c.nSignal) << nStatus;
    EXPECT_EQ(FileBytes(target), "old");
    EXPECT_EQ(Names(m_dir.Path()), std::set<std::string>{"job.prn"});
}

// The three catchable signals are each tried with a named, unstaged temporary. SIGTERM alone
// covers the staged cases of both kinds.
const StopCase kStopCases[] = {
    {"TermNamed", SIGTERM, Temporary::kNamed, false},
    {"IntNamed", SIGINT, Temporary::kNamed, false},
    {"HupNamed", SIGHUP, Temporary::kNamed, false},
    {"TermNamedStaged", SIGTERM, Temporary::kNamed, true},
    {"TermUnnamedStaged", SIGTERM, Temporary::kUnnamedWherePossible, true},
};

INSTANTIATE_TEST_SUITE_P(Signals, StoppedWriteTest, ::testing::ValuesIn(kStopCases),
                         [](const auto& info) { return std::string(info.param.pName); });

} // namespace
