#include "prn/CPrnFile.h"

#include "platform/CFile.h"
#include "platform/MessageBox.h"
#include "platform/base/CheckedSize.h"
#include "platform/base/ParallelRows.h"
#include "prn/DotCodes.h"
#include "prn/PrnHeaderCheck.h"
#include "prn/PrnMessages.h"
#include "prn/SlotEncoder.h"

#include <algorithm>
#include <future>
#include <memory>
#include <new>
#include <optional>
#include <system_error>

namespace {

// Rows are converted and packed in bands of about this size, each written as it is complete.
// Two bands are in memory: one being packed, one being written.
constexpr std::uint64_t kBandBytes = 4u << 20;

bool Refuse(const char* pszText) {
    AfxMessageBox(CString(pszText));
    return false;
}

bool IsUsableLayer(const cv::Mat& layer, unsigned nWidth, unsigned nHeight) {
    if (layer.type() != CV_8UC1 || layer.dims > 2) return false;
    return static_cast<std::uint64_t>(std::max(layer.rows, 0)) >= nHeight &&
           static_cast<std::uint64_t>(std::max(layer.cols, 0)) >= nWidth;
}

// True when the memory of two layers' written areas (first nHeight rows, nWidth dots each) may
// overlap, as when one image is given twice: converting in place would then convert twice.
bool LayersMayOverlap(const std::vector<cv::Mat>& layers, unsigned nWidth, unsigned nHeight) {
    const auto begin = [](const cv::Mat& m) { return m.data; };
    const auto end = [&](const cv::Mat& m) { return m.data + (nHeight - 1) * m.step[0] + nWidth; };
    for (std::size_t k = 0; k < layers.size(); ++k)
        for (std::size_t j = k + 1; j < layers.size(); ++j)
            if (begin(layers[k]) < end(layers[j]) && begin(layers[j]) < end(layers[k])) return true;
    return false;
}

cv::Rect WrittenRect(unsigned nWidth, unsigned nHeight) {
    return {0, 0, static_cast<int>(nWidth), static_cast<int>(nHeight)};
}

// The areas of the layers that are written, sharing the layers' memory; where two of them share
// memory, private copies instead (bCopied), so that the file holds every original dot and each
// dot is converted once. Nothing when the copies cannot be had.
std::optional<std::vector<cv::Mat>> WrittenAreas(std::vector<cv::Mat>& layers, unsigned nWidth,
                                                 unsigned nHeight, bool& bCopied) {
    bCopied = false;
    try {
        std::vector<cv::Mat> areas;
        if (nWidth == 0 || nHeight == 0) return areas; // no dot is written
        for (cv::Mat& layer : layers)
            areas.push_back(layer(WrittenRect(nWidth, nHeight)));
        if (LayersMayOverlap(areas, nWidth, nHeight)) {
            for (cv::Mat& area : areas)
                area = area.clone();
            bCopied = true;
        }
        return areas;
    } catch (const cv::Exception&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// Whole line rows per band for slots of nLineBytes bytes.
std::uint64_t RowsPerBand(std::uint64_t nLineBytes, unsigned nHeight, unsigned nColor) {
    const std::uint64_t nLineRowBytes = nLineBytes * nColor;
    if (nLineRowBytes == 0) return 0;
    return std::min<std::uint64_t>(nHeight, std::max<std::uint64_t>(1, kBandBytes / nLineRowBytes));
}

// Converts rows y0 + nBegin .. y0 + nEnd - 1 of every layer and packs them into their line slots
// of a band that starts at line y0.
void EncodeLineRows(std::uint8_t* pBand, std::size_t nBegin, std::size_t nEnd, std::uint64_t y0,
                    const PrnHeader& header, bool bInvert, std::vector<cv::Mat>& work) {
    std::uint8_t* pSlot = pBand + nBegin * std::uint64_t{header.nLineBytes} * header.nColor;
    for (std::size_t i = nBegin; i < nEnd; ++i) {
        const int y = static_cast<int>(y0 + i);
        for (cv::Mat& layer : work) {
            EncodeRow(layer.ptr<std::uint8_t>(y), header.nWidth, header.nColorBit, bInvert, pSlot,
                      header.nLineBytes);
            pSlot += header.nLineBytes;
        }
    }
}

// Writes the bytes to the file on another thread where one can be had, else here.
std::future<void> WriteInBackground(CFile& cf, const std::uint8_t* pBytes, std::uint64_t nBytes) {
    const auto nCount = static_cast<UINT>(nBytes);
    try {
        return std::async(std::launch::async, [&cf, pBytes, nCount] { cf.Write(pBytes, nCount); });
    } catch (const std::system_error&) {
        cf.Write(pBytes, nCount);
        return {};
    }
}

// Converts and packs every row of `work` into line slots, band by band into two buffers of
// nBandRows line rows at pBands: while one band goes to the file, the next is being packed.
void WriteRaster(CFile& cf, std::vector<cv::Mat>& work, const PrnHeader& header, bool bInvert,
                 std::uint8_t* pBands, std::uint64_t nBandRows) {
    const std::uint64_t nLineRowBytes = std::uint64_t{header.nLineBytes} * header.nColor;
    std::uint8_t* pBand = pBands;
    std::future<void> writing;
    for (std::uint64_t y0 = 0; y0 < header.nHeight; y0 += nBandRows) {
        const std::uint64_t nRows = std::min<std::uint64_t>(nBandRows, header.nHeight - y0);
        ForRowsInParallel(nRows, nLineRowBytes + std::uint64_t{header.nWidth} * header.nColor,
                          [&](std::size_t nBegin, std::size_t nEnd) {
                              EncodeLineRows(pBand, nBegin, nEnd, y0, header, bInvert, work);
                          });
        if (writing.valid()) writing.get(); // the other buffer is free again; errors surface here
        writing = WriteInBackground(cf, pBand, nRows * nLineRowBytes);
        if (y0 + nRows < header.nHeight) // a second buffer exists only when a band follows
            pBand = pBand == pBands ? pBands + nBandRows * nLineRowBytes : pBands;
    }
    if (writing.valid()) writing.get();
}

} // namespace

bool CPrnFile::Write(const CString& sPath, unsigned nWidth, unsigned nHeight, unsigned nColor,
                     unsigned nColorBit, int nDpiX, int nDpiY, std::vector<cv::Mat>& layers,
                     bool bInvert) {
    if (layers.size() != nColor) return Refuse(PrnMessage::kLayerCountMismatch);
    if (layers.empty()) return Refuse(PrnMessage::kNoLayers);
    if (sPath.IsEmpty()) return Refuse(PrnMessage::kEmptyPath);
    if (!DotCodes::IsSupportedDepth(nColorBit)) return Refuse(PrnMessage::kBadColorBit);
    if (nColor > kPrnMaxLayers) return Refuse(PrnMessage::kTooManyLayers);
    // In 64 bits: nWidth * nColorBit + 31 cannot wrap; the raster size is checked.
    const std::uint64_t nLineBytes = (std::uint64_t{nWidth} * nColorBit + 31) / 32 * 4;
    const std::optional<std::uint64_t> nRasterBytes = CheckedProduct(nLineBytes, nHeight, nColor);
    if (!nRasterBytes || *nRasterBytes > kPrnMaxFileLength - kPrnHeaderSize)
        return Refuse(PrnMessage::kFileTooLarge);
    for (const cv::Mat& layer : layers)
        if (!IsUsableLayer(layer, nWidth, nHeight)) return Refuse(PrnMessage::kBadLayer);

    const bool bHasDots = nWidth > 0 && nHeight > 0;
    bool bCopied = false;
    std::optional<std::vector<cv::Mat>> work = WrittenAreas(layers, nWidth, nHeight, bCopied);
    if (!work) return false; // no memory for the working copies: refused without a message

    const std::uint64_t nBandRows = bHasDots ? RowsPerBand(nLineBytes, nHeight, nColor) : 0;
    const std::uint64_t nBuffers = nHeight > nBandRows ? 2 : 1;
    std::unique_ptr<std::uint8_t[]> bands(
        new (std::nothrow) std::uint8_t[nBuffers * nBandRows * nLineBytes * nColor]);
    if (!bands) return false; // no memory for the bands: refused without a message

    CFile cf;
    CFileException error;
    if (!cf.Open(sPath, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary, &error))
        throw error;

    m_header = PrnHeader{};
    m_header.nMagic = kPrnMagic;
    m_header.nDpiX = nDpiX;
    m_header.nDpiY = nDpiY;
    m_header.nLineBytes = static_cast<std::uint32_t>(nLineBytes);
    m_header.nHeight = nHeight;
    m_header.nWidth = nWidth;
    m_header.nColor = nColor;
    m_header.nColorBit = nColorBit;
    cf.Write(&m_header, sizeof m_header);
    if (bHasDots) WriteRaster(cf, *work, m_header, bInvert, bands.get(), nBandRows);
    cf.Close();

    if (bCopied) // the caller's layers receive the converted values, each converted once
        for (std::size_t k = 0; k < layers.size(); ++k) {
            cv::Mat area = layers[k](WrittenRect(nWidth, nHeight));
            (*work)[k].copyTo(area);
        }
    return true;
}
