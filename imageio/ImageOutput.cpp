#include "imageio/ImageOutput.h"

#include "imageio/ImageCodecs.h"
#include "imageio/QuietStandardError.h"
#include "imageio/RowImageWriter.h"
#include "platform/AtomicFileSet.h"
#include "platform/CFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace {

constexpr const char* kGreyFormats = "use e.g. .png, .tif, .pgm or .ppm";
constexpr const char* kColourFormats = "use e.g. .png, .tif or .ppm";

const char* FormatsFor(ImageKind kind) {
    return kind == ImageKind::kGrey ? kGreyFormats : kColourFormats;
}

// The image as the codec of sExt takes it: .ppm holds colour images only, so grey becomes three
// equal channels.
cv::Mat ForCodec(const std::string& sExt, const cv::Mat& image) {
    if (sExt != ".ppm" || image.channels() != 1) return image;
    cv::Mat colour;
    cv::cvtColor(image, colour, cv::COLOR_GRAY2BGR);
    return colour;
}

// The codecs, loaded now if they are not yet; sExt names the format that needs them.
const ImageCodecs& CodecsFor(const std::string& sExt) {
    return ImageCodecs::Get("the " + sExt + " format");
}

// Encodes with the codec of sExt. False for any refusal of the codec, whether it says so with
// its result or with an exception; what it prints goes nowhere.
bool Encode(const std::string& sExt, const cv::Mat& image, std::vector<uchar>& encoded) {
    QuietStandardError quiet;
    return CodecsFor(sExt).Encode(sExt, image, encoded);
}

bool HasWriter(const std::string& sExt) {
    QuietStandardError quiet;
    return CodecsFor(sExt).HasWriter(sExt);
}

// Whether the format holds grey levels only; OpenCV would turn colour into grey without a word.
bool IsGreyOnly(const std::string& sExt) {
    return sExt == ".pgm" || sExt == ".pbm";
}

} // namespace

std::string ImageExtension(const std::string& sPath) {
    std::string sExt = std::filesystem::path(sPath).extension().string();
    std::transform(sExt.begin(), sExt.end(), sExt.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return sExt;
}

std::optional<std::string> ImageFormatProblem(const std::string& sPath, ImageKind kind) {
    const std::string sExt = ImageExtension(sPath);
    const std::string sKind = kind == ImageKind::kGrey ? "8-bit grey" : "8-bit colour";
    if (sExt.size() < 2)
        return std::string("the extension chooses the image format, and this name has none (") +
               FormatsFor(kind) + ")";
    // The formats the tool writes itself take grey and colour (.pgm only grey) without asking
    // the codecs, which are then not loaded at all.
    const bool bOwnWriter = RowImageWriter::Streams(sExt);
    if (!bOwnWriter && !HasWriter(sExt))
        return "no image format is known by the extension '" + sExt + "' (" + FormatsFor(kind) +
               ")";
    const cv::Mat probe(2, 2, kind == ImageKind::kGrey ? CV_8UC1 : CV_8UC3, cv::Scalar::all(0));
    std::vector<uchar> encoded;
    if ((kind == ImageKind::kColour && IsGreyOnly(sExt)) ||
        (!bOwnWriter && !Encode(sExt, ForCodec(sExt, probe), encoded)))
        return "the " + sExt + " format cannot hold an " + sKind + " image (" + FormatsFor(kind) +
               ")";
    return std::nullopt;
}

std::optional<std::string> ImageContentProblem(const std::string& sPath, const cv::Mat& image) {
    if (ImageExtension(sPath) != ".pbm") return std::nullopt;
    const size_t nChannels = static_cast<size_t>(image.channels());
    const size_t nValues = static_cast<size_t>(image.cols) * nChannels;
    for (int y = 0; y < image.rows; ++y) {
        const uchar* pRow = image.ptr<uchar>(y);
        const uchar* pLevel =
            std::find_if(pRow, pRow + nValues, [](uchar v) { return v != 0 && v != 255; });
        if (pLevel == pRow + nValues) continue;
        const size_t nDot = static_cast<size_t>(pLevel - pRow) / nChannels;
        return "a .pbm holds black and white only (0 and 255), and this image has other levels (" +
               std::to_string(*pLevel) + " at dot " + std::to_string(nDot) + " of line " +
               std::to_string(y) + "); use .pgm or .png to keep them";
    }
    return std::nullopt;
}

bool WriteImage(const std::string& sPath, const cv::Mat& image, AtomicFileSet* pSet) {
    const std::string sExt = ImageExtension(sPath);
    std::vector<uchar> encoded;
    if (!Encode(sExt, ForCodec(sExt, image), encoded)) return false;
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
