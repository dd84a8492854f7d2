#include "prn/CPrnFile.h"

#include "platform/CFile.h"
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
    if (sPath.IsEmpty()) return Refuse(PrnMessage::kEmptyPath);
    CFile cf;
    if (!cf.Open(sPath, CFile::modeRead | CFile::typeBinary))
        return Refuse(PrnMessage::kFileNotFound);

    const std::uint64_t nFileLength = cf.GetLength();
    PrnHeaderVerdict verdict = CheckPrnFileLength(nFileLength);
    if (verdict != PrnHeaderVerdict::kValid) return Refuse(PrnHeaderMessage(verdict));
    PrnHeader header{};
    if (cf.Read(&header, sizeof header) != sizeof header) return Refuse(PrnMessage::kFileTooShort);
    verdict = CheckPrnHeader(header, nFileLength);
    if (verdict != PrnHeaderVerdict::kValid) return Refuse(PrnHeaderMessage(verdict));

    std::optional<std::vector<cv::Mat>> decoded = MakeLayers(header);
    if (!decoded) return Refuse(PrnMessage::kLayersTooLarge);
    // The raster is read a few MB at a time on another thread and decoded into the layers.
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
