#pragma once
// What a path names, asked before a file is opened for reading: opening a FIFO with no writer
// waits for one, and devices and pipes have no length, so only regular files are worth opening.
#include "platform/CString.h"

enum class FileKind {
    kMissing, // nothing there, or it cannot be examined (the open will say why)
    kRegular, // a regular file, or a symbolic link to one
    kOther,   // a folder, FIFO, socket or device
};

// Follows symbolic links; does not open the file.
FileKind KindOfFile(const CString& path);
