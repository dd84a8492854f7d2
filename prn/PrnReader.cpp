#include "prn/CPrnFile.h"

#include "platform/CFile.h"
#include "platform/FileKind.h"
#include "platform/MemoryBudget.h"
#include "platform/MessageBox.h"
#include "prn/PrnBandReader.h"
#include "prn/PrnHeaderCheck.h"
#include "prn/PrnMessages.h"

#include <new>
#include <optional>
#include <utility>

namespace {

bool Refuse(const char* pszText) {
    if (pszText) AfxMessageBox(CString(pszText));
    return false;
}

// Whether the whole read, with what the caller holds beside it, fits in the memory the process
// can still have; when not, shows the figures, leaves them in `memory` and says no.
bool FitsInMemory(const PrnHeader& header, PrnReadMemory& memory) {
    const std::uint64_t nNeeded = PrnReadNeededBytes(header, memory);
    const std::optional<std::uint64_t> nAvailable = AvailableMemory();
    if (!nAvailable || nNeeded <= *nAvailable) return true;
    memory.bRefused = true;
    memory.nNeededBytes = nNeeded;
    memory.nAvailableBytes = *nAvailable;
    AfxMessageBox(CString(NotEnoughMemoryMessage(nNeeded, *nAvailable)));
    return false;
}

// nColor layers of nHeight x nWidth dots whose every dot the decoder will write; nothing when
// their memory cannot be had.
std::optional<std::vector<cv::Mat>> MakeLayers(const PrnHeader& header) {
    try {
        std::vector<cv::Mat> layers;
        layers.reserve(header.nColor);
        for (std::uint32_t k = 0; k < header.nColor; ++k)
            layers.emplace_back(static_cast<int>(header.nHeight), static_cast<int>(header.nWidth),
                                CV_8UC1);
        return layers;
    } catch (const cv::Exception&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace

bool CPrnFile::Read(const CString& sPath, int& nColor, int& nColorBit, int& nDpiX, int& nDpiY,
                    std::vector<cv::Mat>& layers) {
    PrnReadMemory memory;
    return Read(sPath, nColor, nColorBit, nDpiX, nDpiY, layers, memory);
}

bool CPrnFile::Read(const CString& sPath, int& nColor, int& nColorBit, int& nDpiX, int& nDpiY,
                    std::vector<cv::Mat>& layers, PrnReadMemory& memory) {
    CFile cf;
    PrnHeader header{};
    const char* pszRefusal = nullptr;
    if (!OpenPrnFile(cf, sPath, header, pszRefusal)) return Refuse(pszRefusal);

    if (!FitsInMemory(header, memory)) return false;
    std::optional<std::vector<cv::Mat>> decoded = MakeLayers(header);
    if (!decoded) return Refuse(PrnMessage::kLayersTooLarge);
    // The band reader reads the raster a few MB at a time (ahead, on another thread where one can
    // be had) and decodes it straight into the new layers; a refusal leaves its text in the reader.
    PrnBandReader reader;
    reader.Attach(cf, header);
    reader.DecodeInto(*decoded);
    for (PrnBand band; reader.Next(band);) {
    }
    if (reader.Failed()) return Refuse(reader.GetRefusal());
    cf.Close();

    // Everything has succeeded: only now do the object, the out-values and the stack change.
    m_header = header;
    nColor = static_cast<int>(header.nColor);
    nColorBit = static_cast<int>(header.nColorBit);
    nDpiX = header.nDpiX;
    nDpiY = header.nDpiY;
    layers.swap(*decoded);
    return true;
}
