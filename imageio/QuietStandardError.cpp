/*
 * Points descriptor 2 at /dev/null while the object lives, and keeps a duplicate of the old
 * descriptor to put back at the end. Both streams are flushed first, so earlier text still reaches
 * the real standard error.
 */
#include "imageio/QuietStandardError.h"

#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

QuietStandardError::QuietStandardError() {
    std::cerr.flush();
    std::fflush(stderr);
    const int nNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nNull < 0) return; // nothing to send it to: the libraries' text stays visible
    m_nSaved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (m_nSaved >= 0 && ::dup2(nNull, STDERR_FILENO) < 0) {
        ::close(m_nSaved);
        m_nSaved = -1;
    }
    ::close(nNull);
}

QuietStandardError::~QuietStandardError() {
    if (m_nSaved < 0) return;
    std::cerr.flush();
    std::fflush(stderr);
    ::dup2(m_nSaved, STDERR_FILENO);
    ::close(m_nSaved);
}
