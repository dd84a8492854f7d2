#pragma once
// While alive, whatever the process writes to standard error goes nowhere. The image codecs and
// the libraries under them print their own warnings and errors there (beside the exceptions and
// results the tool turns into its own messages), which would mix with the tool's messages.
class QuietStandardError {
public:
    QuietStandardError();
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int m_nSaved = -1; // the standard error put back at the end; -1 when it was left as it was
};
