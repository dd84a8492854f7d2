#include "cli/ImageOutput.h"

#include "platform/AtomicFileSet.h"
#include "platform/CFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

std::string ImageExtension(const std::string& sPath) {
    std::string sExt = std::filesystem::path(sPath).extension().string();
    std::transform(sExt.begin(), sExt.end(), sExt.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return sExt;
}

bool CanWriteImage(const std::string& sPath) {
    std::string sExt = ImageExtension(sPath);
    return sExt.size() > 1 && cv::haveImageWriter(sPath);
}

bool WriteImage(const std::string& sPath, const cv::Mat& image, AtomicFileSet* pSet) {
    const std::string sExt = ImageExtension(sPath);
    cv::Mat colour;
    if (sExt == ".ppm" && image.channels() == 1)
        cv::cvtColor(image, colour, cv::COLOR_GRAY2BGR); // the format holds colour images only
    std::vector<uchar> encoded;
    // The codecs' defaults are their fastest settings (for PNG the fastest deflate level with one
    // filter and run-length matching, 1.7 times faster than naming level 1 explicitly): these
    // images run to hundreds of megapixels.
    if (!cv::imencode(sExt, colour.empty() ? image : colour, encoded)) return false;
    CFile ownFile;
    CFileException error;
    if (!pSet && !ownFile.Open(CString(sPath),
                               CFile::modeCreate | CFile::modeWrite | CFile::typeBinary, &error))
        throw error;
    // A set moves its files in together when it commits.
    CFile& file = pSet ? pSet->Create(sPath) : ownFile;
    constexpr size_t kChunk = 1u << 30; // CFile counts bytes of one call in 32 bits
    for (size_t nDone = 0; nDone < encoded.size(); nDone += kChunk)
        file.Write(encoded.data() + nDone,
                   static_cast<UINT>(std::min(kChunk, encoded.size() - nDone)));
    if (!pSet) file.Close();
    return true;
}
