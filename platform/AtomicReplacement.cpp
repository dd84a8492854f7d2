#include "platform/AtomicReplacement.h"

#include "platform/CFileException.h"
#include "platform/TemporaryNames.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMaxLinksFollowed = 40; // as the kernel's own limit for path resolution

[[noreturn]] void ThrowFor(int nErrno, const std::string& sPath) {
    throw CFileException(nErrno, CString(sPath));
}

std::string FolderOf(const std::string& sPath) {
    std::string sFolder = std::filesystem::path(sPath).parent_path().string();
    return sFolder.empty() ? "." : sFolder;
}

// Follows symbolic links until a name that is not one (or does not exist yet).
std::string FollowLinks(const std::string& sPath) {
    std::string sCurrent = sPath;
    for (int i = 0; i < kMaxLinksFollowed; ++i) {
        struct stat st {};
        if (::lstat(sCurrent.c_str(), &st) != 0) {
            if (errno == ENOENT) return sCurrent; // a new file, or a link to a missing one
            ThrowFor(errno, sPath);
        }
        if (!S_ISLNK(st.st_mode)) return sCurrent;
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(sCurrent.c_str(), buffer, sizeof buffer);
        if (n < 0) ThrowFor(errno, sPath);
        if (static_cast<size_t>(n) >= sizeof buffer) ThrowFor(ENAMETOOLONG, sPath);
        const std::filesystem::path link(std::string(buffer, static_cast<size_t>(n)));
        sCurrent = link.is_absolute()
                       ? link.string()
                       : (std::filesystem::path(sCurrent).parent_path() / link).string();
    }
    ThrowFor(ELOOP, sPath);
}

std::string FreshSuffix() {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        // Without the random source the process id and a counter still give distinct names.
        static unsigned nCounter = 0;
        const unsigned nSeed = static_cast<unsigned>(::getpid()) * 7919u + nCounter++;
        for (size_t i = 0; i < sizeof random; ++i)
            random[i] = static_cast<unsigned char>(nSeed >> (i * 5));
    }
    std::string sSuffix = ".";
    for (unsigned char c : random)
        sSuffix += kLetters[c % (sizeof kLetters - 1)];
    return sSuffix;
}

} // namespace

std::string LinkUnderFreshName(const std::string& sBase,
                               const std::function<int(const char*)>& link,
                               const std::string& sPathForMessages) {
    constexpr int kAttempts = 100;
    for (int i = 0; i < kAttempts; ++i) {
        std::string sName = sBase + FreshSuffix();
        if (link(sName.c_str()) == 0) return sName;
        if (errno != EEXIST) ThrowFor(errno, sPathForMessages);
    }
    ThrowFor(EEXIST, sPathForMessages);
}

void SyncFolderOf(const std::string& sPath) noexcept {
    const int fd = ::open(FolderOf(sPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

AtomicReplacement::AtomicReplacement(const std::string& sPath, Temporary eTemporary)
    : m_path(sPath), m_target(sPath) {
    // Special files are looked at through the path as given: links such as /dev/stdout lead to
    // pipes that have no name of their own to follow.
    struct stat st {};
    bool bExists = ::stat(sPath.c_str(), &st) == 0;
    if (!bExists && errno != ENOENT) Fail(errno);
    if (bExists && S_ISDIR(st.st_mode)) Fail(EISDIR);
    if (bExists && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
        OpenInPlace();
        return;
    }
    if (bExists && !S_ISREG(st.st_mode)) Fail(EINVAL);
    m_target = FollowLinks(sPath);
    bExists = ::stat(m_target.c_str(), &st) == 0;
    if (!bExists && errno != ENOENT) Fail(errno);
    if (bExists) {
        if (!S_ISREG(st.st_mode)) Fail(EINVAL); // changed under our feet
        // Renaming needs only the folder's permission: ask for the file's own as well, so a
        // read-only file is refused rather than silently replaced.
        if (::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0) Fail(errno);
        m_mode = st.st_mode & 07777;
        m_uid = st.st_uid;
        m_gid = st.st_gid;
    }
    m_bTargetExisted = bExists;
    if (::faccessat(AT_FDCWD, FolderOf(m_target).c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        Fail(errno);
    OpenTemporary(eTemporary, bExists);
}

AtomicReplacement::~AtomicReplacement() {
    Discard();
}

void AtomicReplacement::OpenInPlace() {
    // Without a reader a FIFO would block the open for ever: refuse it at once instead.
    m_fd = ::open(m_target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) Fail(errno);
    const int nFlags = ::fcntl(m_fd, F_GETFL);
    if (nFlags < 0 || ::fcntl(m_fd, F_SETFL, nFlags & ~O_NONBLOCK) != 0) {
        const int nErrno = errno;
        ::close(m_fd);
        m_fd = -1;
        Fail(nErrno);
    }
    m_bInPlace = true;
}

void AtomicReplacement::OpenTemporary(Temporary eTemporary, bool bExists) {
    // A new file gets the usual creation mode under the umask; a replaced one its old mode later.
    const mode_t nCreateMode = bExists ? 0600 : 0666;
    if (eTemporary == Temporary::kUnnamedWherePossible) {
        m_fd = ::open(FolderOf(m_target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, nCreateMode);
        if (m_fd >= 0) return;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) Fail(errno);
    }
    // This file system makes no unnamed files: a named one it is, removed unless committed.
    int fd = -1;
    const std::string sStaged = LinkUnderFreshName(
        m_target,
        [&fd, nCreateMode](const char* pName) {
            fd = ::open(pName, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, nCreateMode);
            return fd < 0 ? -1 : 0;
        },
        m_path);
    m_fd = fd;
    NameStaged(sStaged);
    m_bNamedTemporary = true;
}

void AtomicReplacement::CopyOwnerAndMode() const {
    // Only root may give a file away, and only to groups it belongs to may a user: keep what the
    // process may and leave the rest as created. The owner goes first: a change of owner drops
    // set-id bits, which the mode then restores.
    if (::fchown(m_fd, m_uid, m_gid) != 0) (void)::fchown(m_fd, static_cast<uid_t>(-1), m_gid);
    (void)::fchmod(m_fd, m_mode);
}

void AtomicReplacement::Stage() {
    if (m_bInPlace || m_fd < 0 || m_bStaged) return;
    if (m_bTargetExisted) CopyOwnerAndMode();
    if (::fsync(m_fd) != 0) Fail(errno);
    m_bStaged = m_bNamedTemporary;
    if (m_bStaged) return;
    const std::string sProcName = "/proc/self/fd/" + std::to_string(m_fd);
    const int fd = m_fd;
    const std::string sStaged = LinkUnderFreshName(
        m_target,
        [&sProcName, fd](const char* pName) {
            if (::linkat(AT_FDCWD, sProcName.c_str(), AT_FDCWD, pName, AT_SYMLINK_FOLLOW) == 0)
                return 0;
            if (errno != ENOENT) return -1;
            // Without /proc the descriptor itself can be linked, where the process is allowed.
            return ::linkat(fd, "", AT_FDCWD, pName, AT_EMPTY_PATH);
        },
        m_path);
    NameStaged(sStaged);
    m_bNamedTemporary = true;
    m_bStaged = true;
}

void AtomicReplacement::NameStaged(const std::string& sStaged) {
    m_staged = sStaged;
    m_nStagedHandle = TemporaryNames::Add(m_staged);
}

void AtomicReplacement::ForgetStagedName() noexcept {
    TemporaryNames::Release(m_nStagedHandle);
    m_nStagedHandle = -1;
    m_staged.clear();
}

void AtomicReplacement::Commit() {
    if (m_fd < 0) Fail(EBADF);
    if (m_bInPlace) {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0) Fail(errno);
        return;
    }
    try {
        Stage();
    } catch (...) {
        Discard();
        throw;
    }
    if (::rename(m_staged.c_str(), m_target.c_str()) != 0) {
        const int nErrno = errno;
        Discard();
        Fail(nErrno);
    }
    ForgetStaged();
    SyncFolderOf(m_target);
}

void AtomicReplacement::Discard() noexcept {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_staged.empty()) ::unlink(m_staged.c_str());
    ForgetStagedName();
}

void AtomicReplacement::ForgetStaged() noexcept {
    ForgetStagedName();
    Discard();
}

void AtomicReplacement::Fail(int nErrno) const {
    ThrowFor(nErrno, m_path);
}
