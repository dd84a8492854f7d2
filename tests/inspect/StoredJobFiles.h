#pragma once
// Writes the inspector's test jobs as ".prn" files, so that a job read from its file can be
// compared with the same job decoded.
#include "inspect/InspectedJob.h"

#include <cstdint>
#include <memory>
#include <string>

// Writes the job's codes (its dot values are the reader's) with slots of nLineBytes bytes (0: the
// writer's size; fewer than the dots need cut the dots off, as short slots do).
void WriteJobFile(const InspectedJob& job, const std::string& sPath, std::uint32_t nLineBytes = 0);

// The job as read back from the file, the dots left in it.
InspectedJob StoredJob(const std::string& sPath);
