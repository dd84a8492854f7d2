#include "platform/AtomicFileSet.h"

#include "platform/AtomicReplacement.h"
#include "platform/CFileException.h"

#include <cerrno>
#include <filesystem>
#include <set>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Replacements = std::vector<std::unique_ptr<AtomicReplacement>>;

// Names every existing target a second time, so it can be put back; "" where there was none.
std::vector<std::string> KeepReplacedFiles(const Replacements& files) {
    std::vector<std::string> backups(files.size());
    try {
        for (size_t i = 0; i < files.size(); ++i) {
            if (files[i]->InPlace()) continue;
            const std::string& sTarget = files[i]->Target();
            // Nothing to keep where there is no file, and a folder cannot be renamed over.
            struct stat st {};
            if (::lstat(sTarget.c_str(), &st) != 0 && errno == ENOENT) continue;
            if (S_ISDIR(st.st_mode)) continue;
            backups[i] = LinkUnderFreshName(
                sTarget, [&sTarget](const char* pName) { return ::link(sTarget.c_str(), pName); },
                sTarget);
        }
    } catch (...) {
        for (const std::string& sBackup : backups)
            if (!sBackup.empty()) ::unlink(sBackup.c_str());
        throw;
    }
    return backups;
}

// Undoes the first nMoved renames: the kept file goes back under its name, a new name goes. A
// backup that cannot be put back stays under its own name rather than being lost.
void PutBack(const Replacements& files, const std::vector<std::string>& backups, size_t nMoved) {
    for (size_t i = nMoved; i-- > 0;) {
        if (files[i]->InPlace()) continue;
        const std::string& sTarget = files[i]->Target();
        if (backups[i].empty())
            ::unlink(sTarget.c_str());
        else
            ::rename(backups[i].c_str(), sTarget.c_str());
        SyncFolderOf(sTarget);
    }
}

} // namespace

void AtomicFileSet::CreateFolders(const std::string& sPath) {
    std::filesystem::path folder;
    for (const std::filesystem::path& part : std::filesystem::path(sPath)) {
        folder /= part;
        struct stat st {};
        if (::stat(folder.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) throw CFileException(ENOTDIR, CString(folder.string()));
            continue;
        }
        if (errno != ENOENT) throw CFileException(errno, CString(folder.string()));
        if (::mkdir(folder.c_str(), 0777) != 0) {
            // Made meanwhile by someone else: theirs to keep.
            if (errno == EEXIST && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                continue;
            throw CFileException(errno, CString(folder.string()));
        }
        m_madeFolders.push_back(folder.string());
    }
}

CFile& AtomicFileSet::Create(const std::string& sPath) {
    auto file = std::make_unique<CFile>();
    CFileException error;
    if (!file->Open(CString(sPath), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary,
                    &error))
        throw error;
    m_files.push_back(std::move(file));
    return *m_files.back();
}

void AtomicFileSet::Commit() {
    // Taken over, the new files are discarded by their destructors on any way out of here.
    Replacements files;
    std::vector<std::unique_ptr<CFile>> opened = std::move(m_files);
    m_files.clear();
    for (const std::unique_ptr<CFile>& file : opened)
        files.push_back(file->TakeReplacement());
    std::set<std::string> targets;
    for (const std::unique_ptr<AtomicReplacement>& file : files)
        if (!file->InPlace() && !targets.insert(file->Target()).second)
            throw CFileException(EEXIST, CString(file->Target())); // would replace itself
    for (const std::unique_ptr<AtomicReplacement>& file : files)
        file->Stage();

    const std::vector<std::string> backups = KeepReplacedFiles(files);
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i]->InPlace()) continue;
        if (::rename(files[i]->StagedPath().c_str(), files[i]->Target().c_str()) != 0) {
            const int nErrno = errno;
            PutBack(files, backups, i);
            // The targets not reached still hold their old files: their second names can go.
            for (size_t j = i; j < backups.size(); ++j)
                if (!backups[j].empty()) ::unlink(backups[j].c_str());
            throw CFileException(nErrno, CString(files[i]->Target()));
        }
        files[i]->ForgetStaged();
    }
    for (const std::string& sBackup : backups)
        if (!sBackup.empty()) ::unlink(sBackup.c_str());
    m_madeFolders.clear(); // the new files are in: their folders stay
    for (const std::unique_ptr<AtomicReplacement>& file : files) {
        if (file->InPlace())
            file->Commit();
        else
            SyncFolderOf(file->Target());
    }
}

void AtomicFileSet::Abort() noexcept {
    m_files.clear();
    // Innermost first; a folder that is not empty (someone else's files) stays.
    for (auto it = m_madeFolders.rbegin(); it != m_madeFolders.rend(); ++it)
        ::rmdir(it->c_str());
    m_madeFolders.clear();
}
