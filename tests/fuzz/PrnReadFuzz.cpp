// Hands every input to CPrnFile::Read as a whole file and checks what Read promises: a refusal
// leaves the caller's stack and out-values as they were; a success yields the header's layers,
// each of the header's size, with only the dot values its depth can produce.
#include "platform/MessageBox.h"
#include "prn/CPrnFile.h"
#include "prn/DotCodes.h"

#include <cstdint>
#include <cstdlib>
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    static const bool bQuiet = [] {
        SetMessageBoxPresenter([](const CString&, UINT) { return IDOK; });
        return true;
    }();
    (void)bQuiet;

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
    if (file.Read(CString(path), nColor, nColorBit, nDpiX, nDpiY, layers)) {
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
    ::close(fd);
    return 0;
}
