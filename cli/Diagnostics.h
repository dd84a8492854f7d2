#pragma once
// Messages of the tool on standard error, and the capture of the messages the library shows.
#include "platform/CFileException.h"
#include "platform/MessageBox.h"

#include <string>
#include <string_view>
#include <vector>

// Prints "tintarium-cli <command>: <text>" on standard error.
void PrintError(std::string_view sCommand, std::string_view sText);

// The system's text for the error, without the file's name (the tool's message names it first).
std::string SystemReason(const CFileException& e);

// While alive, the messages the reader and writer show are collected instead of printed, so the
// command can print them with the file they concern, or explain a refusal that came without one.
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    const std::vector<std::string>& Messages() const { return m_messages; }

private:
    std::vector<std::string> m_messages;
    MessageBoxPresenter m_previous;
};
