#pragma once
// What `diff` prints: a few lines of text, or one JSON object, from a finished comparison.
#include "inspect/InkOrder.h"
#include "prn/PrnHeader.h"
#include "reduce/JobComparison.h"

#include <string>

struct DiffReport {
    std::string sA, sB; // the files as named on the command line
    PrnHeader a{}, b{}; // their headers
    int nOriginX = 0;   // where the compared rectangle starts in the jobs
    int nOriginY = 0;
    int nShift = 0;                // --shift, 0 when not given
    bool bMovesIncomplete = false; // more regions than could be looked at for a move
    InkOrder inks;
    const JobComparison* pComparison = nullptr;

    std::string Text() const;
    std::string Json() const;
};

// sText as one word for a POSIX shell: as it is when it needs no quoting, else in single quotes.
std::string ShellWord(const std::string& sText);
