#pragma once
// The names of temporary files that hold new content not yet moved in, removed when the process
// is told to stop by SIGTERM, SIGINT or SIGHUP: where a file system makes no unnamed files, a
// stopped write would otherwise leave NAME.XXXXXX files behind. After removing them the process
// dies by the same signal, as it would have. SIGKILL cannot be caught: its names stay.
//
// The handlers are installed with the first name, for each of the signals that still has its
// default action (a signal the process ignores, or handles itself, is left alone).
#include <string>

class TemporaryNames {
public:
    // Records sPath for removal on those signals; the handle releases it. A handle of -1 means
    // the table is full and the name is not recorded (it is still removed on every normal path).
    static int Add(const std::string& sPath);
    // Forgets the name recorded under nHandle (from Add); -1 is ignored.
    static void Release(int nHandle) noexcept;
};
