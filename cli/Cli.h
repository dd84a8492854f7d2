#pragma once
// The tool's entry: picks the command, prints help, and turns every failure into a message on
// standard error and an exit status (0 success, 1 file refused or unreadable or unwritable,
// 2 usage error).
#include <span>
#include <string>

// `words` are the arguments after the program name.
int RunCli(std::span<const std::string> words);
