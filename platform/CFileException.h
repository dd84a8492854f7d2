#pragma once
// The exception that file operations raise; it carries the system's error text.
#include "platform/CString.h"
#include <stdexcept>
#include <string>

class CFileException : public std::runtime_error {
public:
    CFileException() : std::runtime_error("") {}
    CFileException(int nErrno, const CString& fileName);

    int m_lOsError = 0;    // the system's error number
    CString m_strFileName; // the file the operation was on
    CString GetErrorMessage() const { return CString(what()); }
};

// The system's text for the error, without the file's name (a message names the file first).
std::string SystemReason(const CFileException& e);
