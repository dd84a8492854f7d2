#include "platform/CFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How much of a created file is written between requests to send it to the disk.
constexpr std::uint64_t kFlushEveryBytes = 512u << 10;

std::string ErrorText(int nErrno, const CString& fileName) {
    return std::string(std::strerror(nErrno)) + ": " + fileName.str();
}

} // namespace

CFileException::CFileException(int nErrno, const CString& fileName)
    : std::runtime_error(ErrorText(nErrno, fileName)), m_lOsError(nErrno), m_strFileName(fileName) {
}

std::string SystemReason(const CFileException& e) {
    return e.m_lOsError ? std::strerror(e.m_lOsError) : e.what();
}

CFile::~CFile() {
    Abort();
}

BOOL CFile::Open(const CString& path, UINT nOpenFlags, CFileException* pError) {
    Abort();
    m_path = path;
    m_bFailed = false;
    m_nUnflushed = 0;
    const bool bCreate = (nOpenFlags & modeCreate) != 0;
    if (bCreate) {
        try {
            m_replacement = std::make_unique<AtomicReplacement>(path.str());
        } catch (const CFileException& e) {
            if (pError) *pError = e;
            return FALSE;
        }
        m_fd = m_replacement->Fd();
        return TRUE;
    }
    int flags = (nOpenFlags & modeReadWrite) ? O_RDWR
                : (nOpenFlags & modeWrite)   ? O_WRONLY
                                             : O_RDONLY;
    // A FIFO with no writer would hold a plain read-only open forever; without waiting it opens
    // at once, and blocking reads are restored for whatever it is.
    const int nNoWait = flags == O_RDONLY ? O_NONBLOCK : 0;
    int fd = ::open(path.GetString(), flags | nNoWait | O_CLOEXEC);
    if (fd >= 0 && nNoWait != 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (fd >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            fd = -1;
            errno = EISDIR;
        }
    }
    if (fd < 0) {
        if (pError) *pError = CFileException(errno, path);
        return FALSE;
    }
    m_fd = fd;
    return TRUE;
}

ULONGLONG CFile::GetLength() const {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) Throw(errno);
    return static_cast<ULONGLONG>(st.st_size);
}

UINT CFile::Read(void* pBuf, UINT nCount) {
    auto* p = static_cast<char*>(pBuf);
    UINT nDone = 0;
    while (nDone < nCount) {
        ssize_t n = ::read(m_fd, p + nDone, nCount - nDone);
        if (n < 0) {
            if (errno == EINTR) continue;
            Throw(errno);
        }
        if (n == 0) break;
        nDone += static_cast<UINT>(n);
    }
    return nDone;
}

ULONGLONG CFile::Seek(std::int64_t lOff, UINT nFrom) {
    const int nWhence = nFrom == end ? SEEK_END : nFrom == current ? SEEK_CUR : SEEK_SET;
    const off_t nPos = ::lseek(m_fd, static_cast<off_t>(lOff), nWhence);
    if (nPos < 0) Throw(errno);
    return static_cast<ULONGLONG>(nPos);
}

void CFile::Write(const void* pBuf, UINT nCount) {
    const auto* p = static_cast<const char*>(pBuf);
    UINT nDone = 0;
    while (nDone < nCount) {
        ssize_t n = ::write(m_fd, p + nDone, nCount - nDone);
        if (n < 0) {
            if (errno == EINTR) continue;
            m_bFailed = true;
            Throw(errno);
        }
        nDone += static_cast<UINT>(n);
    }
    if (!m_replacement || m_replacement->InPlace()) return;
    // A created file is sent to the disk as it is written, so that the sync before it takes the
    // target's name waits for little. Only a hint: should it fail, that sync still does the work.
    m_nUnflushed += nCount;
    if (m_nUnflushed >= kFlushEveryBytes) {
        ::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        m_nUnflushed = 0;
    }
}

void CFile::Close() {
    if (m_fd < 0) return;
    int fd = m_fd;
    m_fd = -1;
    if (!m_replacement) {
        if (::close(fd) != 0) Throw(errno);
        return;
    }
    std::unique_ptr<AtomicReplacement> replacement = std::move(m_replacement);
    if (m_bFailed) Throw(EIO); // the replacement's destructor removes the incomplete file
    replacement->Commit();
}

std::unique_ptr<AtomicReplacement> CFile::TakeReplacement() {
    if (!m_replacement) Throw(EBADF);
    m_fd = -1;
    std::unique_ptr<AtomicReplacement> replacement = std::move(m_replacement);
    if (m_bFailed) Throw(EIO);
    return replacement;
}

void CFile::Abort() {
    if (m_replacement)
        m_replacement.reset(); // discards the new content
    else if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void CFile::Throw(int nErrno) const {
    throw CFileException(nErrno, m_path);
}
