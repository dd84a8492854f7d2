#pragma once
// A message-box presenter that records what is shown instead of showing it: the command line
// collects the reader's and writer's messages to print them with the file they concern, and tests
// record what the code under test shows.
#include "platform/MessageBox.h"

#include <string>
#include <vector>

// Records the texts shown through AfxMessageBox while it lives, answering each with IDOK; the
// presenter it replaced is back after it is gone.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;
    const std::vector<std::string>& Texts() const { return m_texts; }

private:
    std::vector<std::string> m_texts;
    MessageBoxPresenter m_previous;
};
