// Hands every input to CPrnFile::Read as a whole file and checks what Read promises: a refusal
// leaves the caller's stack and out-values as they were; a success yields the header's layers,
// each of the header's size, with only the dot values its depth can produce. The band reader,
// with budgets small enough to cut lines into pieces, must reach the same verdict, the same
// message and the same dots.
#include "platform/MessageBox.h"
#include "prn/CPrnFile.h"
#include "prn/DotCodes.h"
#include "prn/PrnBandReader.h"
#include "prn/PrnMessages.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void Check(bool bHolds) {
    if (!bHolds) std::abort();
}

// True when every dot is a value that some code reads back as at this depth.
bool DotsFitDepth(const cv::Mat& layer, int nColorBit) {
    if (layer.empty()) return true; // possibly many rows of no dots
    bool bAllowed[256] = {};
    if (DotCodes::IsSupportedDepth(static_cast<std::uint32_t>(nColorBit)))
        for (unsigned c = 0; c <= DotCodes::MaxCode(static_cast<unsigned>(nColorBit)); ++c)
            bAllowed[DotCodes::ReadBackValue(static_cast<unsigned>(nColorBit), c)] = true;
    else
        bAllowed[0] = true;
    for (int y = 0; y < layer.rows; ++y) {
        const std::uint8_t* pRow = layer.ptr<std::uint8_t>(y);
        for (int x = 0; x < layer.cols; ++x)
            if (!bAllowed[pRow[x]]) return false;
    }
    return true;
}

// Reads the file again band by band, lines cut into pieces of 1 KiB, and compares with Read.
void CheckBands(const std::string& path, const PrnHeader& header,
                const std::vector<cv::Mat>* pLayers, const std::string& sReadMessage) {
    PrnBandReader reader({64u << 10, 1u << 10});
    if (!reader.Open(CString(path))) {
        Check(!pLayers && reader.Failed());
        Check(sReadMessage == (reader.GetRefusal() ? reader.GetRefusal() : ""));
        return;
    }
    if (!pLayers) {
        // The header passed: Read can only have failed to have the layers' memory.
        Check(sReadMessage == PrnMessage::kLayersTooLarge);
        return;
    }
    Check(std::memcmp(&reader.GetHeader(), &header, sizeof header) == 0);
    std::uint64_t nRow = 0;
    for (PrnBand band; reader.Next(band); nRow += band.nRows) {
        Check(band.nFirstRow == nRow && band.nRows > 0);
        for (std::uint32_t k = 0; k < header.nColor; ++k)
            for (std::size_t i = 0; i < band.nRows; ++i)
                Check(std::memcmp(band.Row(k, i), (*pLayers)[k].ptr<std::uint8_t>(int(nRow + i)),
                                  band.nWidth) == 0);
    }
    Check(!reader.Failed());
    Check(nRow == (header.nColor > 0 && header.nWidth > 0 ? header.nHeight : 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    static std::string sLastMessage;
    static const bool bQuiet = [] {
        SetMessageBoxPresenter([](const CString& sText, UINT) {
            sLastMessage = sText.str();
            return IDOK;
        });
        return true;
    }();
    (void)bQuiet;
    sLastMessage.clear();

    // The input as a file in memory, opened by path like any other.
    const int fd = ::memfd_create("prn-fuzz", MFD_CLOEXEC);
    Check(fd >= 0);
    for (std::size_t nDone = 0; nDone < nSize;) {
        const ssize_t n = ::write(fd, pData + nDone, nSize - nDone);
        Check(n > 0);
        nDone += static_cast<std::size_t>(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    const cv::Mat sentinel(2, 3, CV_8UC1, cv::Scalar(7));
    std::vector<cv::Mat> layers = {sentinel};
    int nColor = -1, nColorBit = -2, nDpiX = -3, nDpiY = -4;
    CPrnFile file;
    const bool bReadOk = file.Read(CString(path), nColor, nColorBit, nDpiX, nDpiY, layers);
    if (bReadOk) {
        const PrnHeader& header = file.GetHeader();
        Check(nColor == static_cast<int>(header.nColor) && layers.size() == header.nColor);
        Check(nColorBit == static_cast<int>(header.nColorBit));
        Check(nDpiX == header.nDpiX && nDpiY == header.nDpiY);
        for (const cv::Mat& layer : layers) {
            Check(layer.type() == CV_8UC1);
            Check(layer.empty() || (static_cast<std::uint32_t>(layer.rows) == header.nHeight &&
                                    static_cast<std::uint32_t>(layer.cols) == header.nWidth));
            Check(layer.data != sentinel.data);
            Check(DotsFitDepth(layer, nColorBit));
        }
    } else {
        Check(layers.size() == 1 && layers[0].data == sentinel.data);
        Check(cv::countNonZero(sentinel != 7) == 0);
        Check(nColor == -1 && nColorBit == -2 && nDpiX == -3 && nDpiY == -4);
    }
    CheckBands(path, file.GetHeader(), bReadOk ? &layers : nullptr, sLastMessage);
    ::close(fd);
    return 0;
}
