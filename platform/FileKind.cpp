/*
 * Classifies a path with stat; any stat failure counts as missing.
 */
#include "platform/FileKind.h"

#include <sys/stat.h>

FileKind KindOfFile(const CString& path) {
    struct stat st {};
    if (::stat(path.GetString(), &st) != 0) return FileKind::kMissing;
    return S_ISREG(st.st_mode) ? FileKind::kRegular : FileKind::kOther;
}
