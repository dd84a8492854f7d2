/*
 * Opens only the job's header to reckon the peak memory of the dialog's start-up read. It then
 * compares that figure with what the process can have now. A header that fails to open, a thrown
 * file error or an unknown amount of available memory returns early, leaving bFits at its default
 * true.
 */
#include "app/StartupMemory.h"

#include "platform/CFile.h"
#include "platform/CFileException.h"
#include "platform/MemoryBudget.h"
#include "prn/PrnBandReader.h"
#include "prn/PrnReadMemory.h"

StartupMemory StartupMemoryFor(const std::string& sPath) {
    StartupMemory result;
    PrnHeader header{};
    try {
        CFile file;
        const char* pszRefusal = nullptr;
        if (!OpenPrnFile(file, CString(sPath.c_str()), header, pszRefusal)) return result;
    } catch (const CFileException&) {
        return result;
    }
    const std::optional<std::uint64_t> nAvailable = AvailableMemory();
    if (!nAvailable) return result;
    // As the dialog reads at start-up: nothing held yet, the composite built for four layers.
    PrnReadMemory memory;
    memory.bComposite = true;
    result.nNeeded = PrnReadNeededBytes(header, memory);
    result.nAvailable = *nAvailable;
    result.bFits = result.nNeeded <= result.nAvailable;
    return result;
}
