/*
 * Formats one error line, the tool name and optional command before the escaped text, and writes
 * it to standard error in one call.
 */
#include "cli/Diagnostics.h"

#include "platform/EscapedText.h"

#include <cstdio>
#include <cstring>

void PrintError(std::string_view sCommand, std::string_view sText) {
    std::string sLine = "tintarium-cli";
    if (!sCommand.empty()) sLine.append(" ").append(sCommand);
    sLine.append(": ").append(PrintableText(sText)).append("\n");
    std::fputs(sLine.c_str(), stderr);
}
