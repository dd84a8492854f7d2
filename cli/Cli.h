#pragma once
// The tool's entry: picks the command, prints help, and turns every failure into a message on
// standard error and an exit status (0 success, 1 file refused or unreadable or unwritable,
// 2 usage error).
#include <span>
#include <string>

struct Command;

// `words` are the arguments after the program name.
int RunCli(std::span<const std::string> words);

// The tool's --help text, and its commands in the order that text lists them: the manual page
// is written from these, so it says what --help says.
std::string ToolHelpText();
std::span<const Command* const> ToolCommands();
