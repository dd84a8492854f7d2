#include "prn/CPrnFile.h"

#include "platform/CFile.h"
#include "platform/FileKind.h"
#include "platform/MemoryBudget.h"
#include "platform/MessageBox.h"
#include "prn/ParallelRows.h"
#include "prn/PrnHeaderCheck.h"
#include "prn/PrnMessages.h"
#include "prn/SlotDecoder.h"

#include <algorithm>
#include <future>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

namespace {

// The raster is read in bands of whole line rows of about this size, so that memory holds the
// layers and two bands (one being read, one being decoded) rather than the layers and the file.
constexpr std::uint64_t kBandBytes = 8u << 20;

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

// Decodes line rows nBegin..nEnd - 1 of a band that starts at line y0 into the layers.
void DecodeLineRows(const std::uint8_t* pBand, std::size_t nBegin, std::size_t nEnd,
                    std::uint64_t y0, const PrnHeader& header, std::vector<cv::Mat>& layers) {
    const std::uint8_t* pSlot = pBand + nBegin * std::uint64_t{header.nLineBytes} * header.nColor;
    for (std::size_t i = nBegin; i < nEnd; ++i) {
        const int y = static_cast<int>(y0 + i);
        for (cv::Mat& layer : layers) {
            DecodeSlot(pSlot, header.nLineBytes, header.nColorBit, layer.ptr<std::uint8_t>(y),
                       header.nWidth);
            pSlot += header.nLineBytes;
        }
    }
}

// Reads nBytes into pBytes on another thread where one can be had, else here; the result tells
// whether they all came. File errors surface from the result as CFileException.
std::future<bool> ReadInBackground(CFile& cf, std::uint8_t* pBytes, std::uint64_t nBytes) {
    const auto nCount = static_cast<UINT>(nBytes);
    const auto read = [&cf, pBytes, nCount] { return cf.Read(pBytes, nCount) == nCount; };
    try {
        return std::async(std::launch::async, read);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, read);
    }
}

// Reads the raster band by band from the file's position just after the header and decodes
// every slot into its layer row. Returns false, with the message shown, when the file ends
// early or the band cannot be allocated; file errors leave as CFileException.
bool DecodeRaster(CFile& cf, const PrnHeader& header, std::vector<cv::Mat>& layers) {
    const std::uint32_t nColor = header.nColor;
    const std::uint32_t nHeight = header.nHeight;
    const std::size_t nWidth = header.nWidth;
    if (nColor == 0 || nHeight == 0 || nWidth == 0) return true; // no dot to decode
    const std::uint64_t nLineRowBytes = std::uint64_t{header.nLineBytes} * nColor;
    if (nLineRowBytes == 0) {
        for (cv::Mat& layer : layers)
            layer.setTo(0); // slots of no bytes: every dot stays 0
        return true;
    }
    // Both are below 4 GiB: the header check found the whole raster inside the file.
    const std::uint64_t nBandRows =
        std::min<std::uint64_t>(nHeight, std::max<std::uint64_t>(1, kBandBytes / nLineRowBytes));
    const std::uint64_t nBandBytes = nBandRows * nLineRowBytes;
    // While one band is being decoded, the next is being read: two bands, where there are two.
    const std::uint64_t nBuffers = nHeight > nBandRows ? 2 : 1;
    std::unique_ptr<std::uint8_t[]> bands(new (std::nothrow) std::uint8_t[nBuffers * nBandBytes]);
    if (!bands) return false;
    std::uint8_t* pBand = bands.get();
    std::uint8_t* pNext = pBand + (nBuffers - 1) * nBandBytes;
    std::future<bool> reading = ReadInBackground(cf, pBand, nBandBytes);
    for (std::uint64_t y0 = 0; y0 < nHeight; y0 += nBandRows) {
        const std::uint64_t nRows = std::min<std::uint64_t>(nBandRows, nHeight - y0);
        if (!reading.get()) return Refuse(PrnMessage::kFileTooShort); // the file shrank meanwhile
        if (y0 + nRows < nHeight)
            reading = ReadInBackground(cf, pNext,
                                       std::min<std::uint64_t>(nBandRows, nHeight - y0 - nRows) *
                                           nLineRowBytes);
        ForRowsInParallel(nRows, nLineRowBytes + nWidth * nColor,
                          [&](std::size_t nBegin, std::size_t nEnd) {
                              DecodeLineRows(pBand, nBegin, nEnd, y0, header, layers);
                          });
        std::swap(pBand, pNext);
    }
    return true;
}

} // namespace

bool CPrnFile::Read(const CString& sPath, int& nColor, int& nColorBit, int& nDpiX, int& nDpiY,
                    std::vector<cv::Mat>& layers) {
    PrnReadMemory memory;
    return Read(sPath, nColor, nColorBit, nDpiX, nDpiY, layers, memory);
}

bool CPrnFile::Read(const CString& sPath, int& nColor, int& nColorBit, int& nDpiX, int& nDpiY,
                    std::vector<cv::Mat>& layers, PrnReadMemory& memory) {
    if (sPath.IsEmpty()) return Refuse(PrnMessage::kEmptyPath);
    // Asked before opening: a FIFO would hold the open, a device has no length to check.
    if (KindOfFile(sPath) == FileKind::kOther) return Refuse(PrnMessage::kNotRegularFile);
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

    if (!FitsInMemory(header, memory)) return false;
    std::optional<std::vector<cv::Mat>> decoded = MakeLayers(header);
    if (!decoded) return Refuse(PrnMessage::kLayersTooLarge);
    if (!DecodeRaster(cf, header, *decoded)) return false;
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
