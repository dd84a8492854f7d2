#pragma once
// Messages of the tool on standard error.
#include "platform/CFileException.h"

#include <string>
#include <string_view>

// Prints "tintarium-cli <command>: <text>" on standard error, its control characters escaped
// (the text names files, whose names may hold any byte).
void PrintError(std::string_view sCommand, std::string_view sText);
