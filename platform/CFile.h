#pragma once
// Binary file access. A file opened with modeCreate is written into a temporary file beside the
// target and moved over it only by a successful Close, so a failed, abandoned or killed write
// never destroys the file that was there (see AtomicReplacement for links, devices and owners).
#include "platform/AtomicReplacement.h"
#include "platform/CFileException.h"
#include "platform/CString.h"
#include "platform/Types.h"

#include <memory>

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareDenyWrite = 0x0020,
        modeCreate = 0x1000,
        typeBinary = 0x8000,
    };

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    // An open file is closed; a created file that was never closed is discarded.
    ~CFile();

    // Returns FALSE when the file cannot be opened, with the reason in *pError if given.
    BOOL Open(const CString& path, UINT nOpenFlags, CFileException* pError = nullptr);
    ULONGLONG GetLength() const;
    // Reads up to nCount bytes; returns fewer only at the end of the file. Throws CFileException.
    UINT Read(void* pBuf, UINT nCount);
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };
    // Moves the file position by lOff from nFrom and returns the new position; a position beyond
    // the end is allowed (reads there return nothing). Throws CFileException.
    ULONGLONG Seek(std::int64_t lOff, UINT nFrom);
    // Writes all nCount bytes or throws CFileException.
    void Write(const void* pBuf, UINT nCount);
    // Closes the file; a created file replaces the target here. Throws CFileException.
    void Close();
    // Closes without reporting errors and discards a created file.
    void Abort();
    bool IsOpen() const { return m_fd >= 0; }
    // The descriptor, for positioned reads that leave the file position alone; -1 when closed.
    int GetHandle() const { return m_fd; }
    // Hands over a created file, written but not yet moved in, to a caller that replaces several
    // files together; the CFile is closed. Throws CFileException when a write to it failed.
    std::unique_ptr<AtomicReplacement> TakeReplacement();

private:
    [[noreturn]] void Throw(int nErrno) const;

    int m_fd = -1;
    CString m_path;
    std::unique_ptr<AtomicReplacement> m_replacement; // set while a created file is written
    std::uint64_t m_nUnflushed = 0; // bytes written to it since they were last sent to the disk
    bool m_bFailed = false;
};
