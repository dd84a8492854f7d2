#pragma once
// The bash and zsh completions of a program, written from its option tables so that they offer
// exactly what its --help lists: the options, their values (a set of words, a .prn or TIFF file,
// any file, or nothing to offer) and the operand of the program or of each of its commands.
#include "platform/OptionTable.h"

#include <span>
#include <string>
#include <vector>

struct CompletedCommand {
    std::string sName;
    std::string sSummary;
    std::vector<OptionSpec> options;
    ValueCompletion eOperand = ValueCompletion::kNone;
};

struct CompletedProgram {
    std::string sName; // "tintarium-cli"
    // Its options before any command (or its only ones, for a program without commands).
    std::vector<OptionSpec> options;
    ValueCompletion eOperand = ValueCompletion::kNone; // without commands
    // Its commands, in the order its help lists them; a "help" command naming them is added.
    std::vector<CompletedCommand> commands;
};

std::string BashCompletion(const CompletedProgram& program);
std::string ZshCompletion(const CompletedProgram& program);
