#pragma once
// Writes a new version of a file so that the file's name only ever holds the old content or the
// whole new one. The new content goes into an unnamed temporary file beside the target (a named
// one where the file system cannot make unnamed files), which is synced, given the target's
// mode, owner and group, and renamed over the target; the folder is synced after the rename.
//
// A symbolic link is followed to the file it names, so the link stays and its file is replaced.
// A character device or a FIFO is written in place (there is nothing to rename over); other
// special files and folders are refused. A hard-linked target is replaced under the given name
// only: its other names keep the old content. A named temporary is removed when the process is
// stopped by SIGTERM, SIGINT or SIGHUP (see TemporaryNames).
#include <functional>
#include <string>
#include <sys/types.h>

class AtomicReplacement {
public:
    enum class Temporary { kUnnamedWherePossible, kNamed };

    // Prepares the replacement of the file at sPath (which need not exist). Throws
    // CFileException: EACCES when the process may not write the file or its folder, EISDIR for a
    // folder, EINVAL for a block device or socket, ENXIO for a FIFO nobody reads.
    explicit AtomicReplacement(const std::string& sPath,
                               Temporary eTemporary = Temporary::kUnnamedWherePossible);
    AtomicReplacement(const AtomicReplacement&) = delete;
    AtomicReplacement& operator=(const AtomicReplacement&) = delete;
    // A replacement that was not committed is discarded: the target stays as it was.
    ~AtomicReplacement();

    // The descriptor to write the new content to.
    int Fd() const { return m_fd; }
    // The file that is replaced: the given path with symbolic links followed.
    const std::string& Target() const { return m_target; }
    // Whether the content goes straight into the target (a device or FIFO).
    bool InPlace() const { return m_bInPlace; }
    // Whether a file of the target's name existed when the replacement began.
    bool TargetExisted() const { return m_bTargetExisted; }

    // Syncs the whole new file and gives it a temporary name beside the target, so that it can
    // be moved in by one rename. Throws CFileException.
    void Stage();
    // The temporary name after Stage ("" for a file written in place).
    const std::string& StagedPath() const { return m_staged; }
    // Stages the file if needed, renames it over the target and syncs the folder. Throws
    // CFileException; on failure the target is unchanged and the temporary file is gone.
    void Commit();
    // Drops the new content; the target stays as it was.
    void Discard() noexcept;
    // Marks the staged file as moved in by someone else (a set of files that commits together).
    void ForgetStaged() noexcept;

private:
    [[noreturn]] void Fail(int nErrno) const;
    void OpenInPlace();
    void OpenTemporary(Temporary eTemporary, bool bExists);
    void CopyOwnerAndMode() const;
    // The temporary's name, recorded for removal should the process be stopped by a signal.
    void NameStaged(const std::string& sStaged);
    void ForgetStagedName() noexcept;

    std::string m_path;       // as given, for messages
    std::string m_target;     // symbolic links followed
    std::string m_staged;     // the temporary's name once it has one
    int m_nStagedHandle = -1; // of m_staged among the names removed on a signal
    int m_fd = -1;
    bool m_bInPlace = false;
    bool m_bTargetExisted = false;
    bool m_bNamedTemporary = false;
    bool m_bStaged = false; // synced, with its owner and mode, under a temporary name
    mode_t m_mode = 0;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

// Syncs the folder holding sPath so that a rename in it survives a crash; errors are ignored
// (some file systems cannot sync folders).
void SyncFolderOf(const std::string& sPath) noexcept;

// Makes a new name beside sBase (sBase followed by a dot and six random characters) with
// link(name), which returns 0 or -1 with errno set, retried while the name is taken. Returns the
// name; throws CFileException for sPathForMessages with link's error otherwise.
std::string LinkUnderFreshName(const std::string& sBase,
                               const std::function<int(const char*)>& link,
                               const std::string& sPathForMessages);
