#pragma once
// A ".prn" raster file: its header is this object's data; it reads and writes the format and
// converts between ink layers and colour planes (the conversions themselves live in color/).
#include "platform/CString.h"
#include "prn/PrnHeader.h"
#include "prn/PrnReadMemory.h"

#include <opencv2/core.hpp>
#include <vector>

class CPrnFile {
public:
    CPrnFile() { m_header.nMagic = kPrnMagic; }

    // Reads the file into 8-bit layers, replacing `layers` and the four out-values on success.
    // On failure shows its message (when it has one) and leaves every argument as it was; a read
    // error of the system leaves as CFileException, with the arguments as they were too.
    bool Read(const CString& sPath, int& nColor, int& nColorBit, int& nDpiX, int& nDpiY,
              std::vector<cv::Mat>& layers);
    // The same, refusing a file whose read would not fit in the memory the process can still
    // have, counting what `memory` says the caller holds and builds beside the layers; the
    // figures of such a refusal are left in `memory`. The form above counts nothing beside.
    bool Read(const CString& sPath, int& nColor, int& nColorBit, int& nDpiX, int& nDpiY,
              std::vector<cv::Mat>& layers, PrnReadMemory& memory);

    // Writes `layers` as a file of nColorBit bits per dot; converts the dots in place to the
    // codes written (or to 255 - v with bInvert).
    bool Write(const CString& sPath, unsigned nWidth, unsigned nHeight, unsigned nColor,
               unsigned nColorBit, int nDpiX, int nDpiY, std::vector<cv::Mat>& layers,
               bool bInvert);

    // Layers 0..3 as cyan, magenta, yellow, black -> planes blue, green, red.
    bool CmykToRgb(const std::vector<cv::Mat>& layers, std::vector<cv::Mat>& planes);
    // Planes blue, green, red -> layers cyan, magenta, yellow, black.
    bool RgbToCmyk(const std::vector<cv::Mat>& planes, std::vector<cv::Mat>& layers);

    const PrnHeader& GetHeader() const { return m_header; }

private:
    PrnHeader m_header{};
};

static_assert(sizeof(CPrnFile) == sizeof(PrnHeader));
