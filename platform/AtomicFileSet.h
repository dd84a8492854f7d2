#pragma once
// A set of files that replace their targets all together or not at all. Each file is written to
// a temporary of its own; Commit keeps every file it replaces under a backup name (a hard link,
// so nothing is copied) until all new files are in place, and on any failure puts every
// replaced file back and removes what it moved in. A set that is not committed changes nothing,
// and takes away the folders it made.
//
// A crash in the middle of Commit can leave the temporaries and backups beside their targets,
// each whole; files written in place (devices, FIFOs) are not taken back.
#include "platform/CFile.h"

#include <memory>
#include <string>
#include <vector>

class AtomicFileSet {
public:
    AtomicFileSet() = default;
    AtomicFileSet(const AtomicFileSet&) = delete;
    AtomicFileSet& operator=(const AtomicFileSet&) = delete;
    ~AtomicFileSet() { Abort(); }

    // Makes the folder sPath and any missing folder above it; those it made are removed again
    // (when empty) unless the set commits. Throws CFileException: ENOTDIR where a part of the
    // path is not a folder, or mkdir's error.
    void CreateFolders(const std::string& sPath);
    // Opens a new file that replaces sPath when the set commits; write to it and leave it open.
    // Throws CFileException as CFile::Open reports it.
    CFile& Create(const std::string& sPath);
    // Moves every file in. Throws CFileException after putting back what was there.
    void Commit();
    // Drops every new file; the targets stay as they were.
    void Abort() noexcept;

private:
    std::vector<std::unique_ptr<CFile>> m_files;
    std::vector<std::string> m_madeFolders; // outermost first
};
