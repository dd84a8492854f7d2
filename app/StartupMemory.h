#pragma once
// Whether the main dialog can decode a job given on the command line, by the reader's own memory
// check at this moment (its layers and its composite, reckoned from the header), so that a job
// too large for it opens in the inspector alone, which reads the job from its file.
#include <cstdint>
#include <string>

struct StartupMemory {
    bool bFits = true;
    std::uint64_t nNeeded = 0;    // what the dialog's read would hold at its peak
    std::uint64_t nAvailable = 0; // what the process can have now
};

// A file whose header does not open is left to the dialog, which reports it (bFits true).
StartupMemory StartupMemoryFor(const std::string& sPath);
