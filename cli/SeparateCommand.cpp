// `separate`: a colour image separated into cyan, magenta, yellow and black, written as ".prn".
#include "cli/Command.h"
#include "cli/Diagnostics.h"
#include "cli/PrnIo.h"
#include "color/PlaneInterleaving.h"
#include "imageio/ImageCodecs.h"
#include "imageio/ImageDimensions.h"
#include "imageio/ImageSizeLimit.h"
#include "imageio/QuietStandardError.h"
#include "imageio/RefusalTexts.h"
#include "imageio/WholeFileReader.h"
#include "platform/FileKind.h"
#include "platform/base/CheckedSize.h"
#include "prn/CPrnFile.h"
#include "reduce/Dither.h"

#include <limits>
#include <optional>
#include <vector>

namespace {

// The image file's bytes decoded as 8-bit colour; empty with the reason in sProblem when the
// codecs cannot decode them, or cannot be loaded. What the codecs print goes nowhere: the reason
// is told in the tool's words.
cv::Mat DecodeColourImage(const std::vector<unsigned char>& bytes, std::string& sProblem) {
    try {
        QuietStandardError quiet;
        return ImageCodecs::Get("reading images").DecodeColour(bytes, sProblem);
    } catch (const CodecsUnavailable& e) {
        sProblem = e.what();
        return {};
    }
}

const OptionSpec kOptions[] = {
    {"output", 'o', true, "P", "the .prn file to write", ValueCompletion::kPrnFile},
    {"bits", 0, true, "N",
     "bits per dot: 1, 2, 4 or 8 (default 8). Without --dither each dot takes\n"
     "the nearest value the depth holds (1 bit: 0/255, 2 bits: 0/85/170/255,\n"
     "4 bits: 0/16/.../240)",
     ValueCompletion::kWords, "1 2 4 8"},
    {"dpi", 0, true, "X[,Y]",
     "resolution in dots per inch, horizontal and vertical (default 720; Y = X\n"
     "when omitted)"},
    {"invert", 0, false, "", "write every ink as 255 - v (a negative)"},
    {"dither", 0, false, "",
     "at 1, 2 or 4 bits, diffuse each dot's rounding error to its neighbours\n"
     "(Floyd-Steinberg), as a halftoning RIP would; no effect at 8 bits"},
};

int RunSeparate(const CliArgs& args, Progress& progress) {
    const std::string& sInput = args.SingleOperand("IN (an image)");
    const std::string sOutput = args.Required("output");
    RequirePrnOutput(sOutput);
    RequireDistinctFiles(sInput, sOutput);
    const unsigned nColorBit = args.Has("bits") ? ParseColorBit(*args.Value("bits")) : 8;
    const Dpi dpi = args.Has("dpi") ? ParseDpi(*args.Value("dpi")) : Dpi{};

    const auto fail = [&](const std::string& sText) {
        PrintError("separate", sInput + ": " + sText);
        return kExitFailed;
    };
    // A FIFO or device is refused before anything would wait on it.
    if (KindOfFile(CString(sInput)) == FileKind::kOther) return fail(RefusalText::kNotRegularFile);
    // The header's size is checked first: the codecs refuse larger images only with a bare error
    // of their own, and layers made from them would reach 2^31 bytes.
    const std::optional<ImageDimensions> dims = ReadImageDimensions(sInput);
    if (dims)
        if (auto sProblem = ImageReadSizeProblem(dims->nWidth, dims->nHeight))
            return fail(*sProblem);
    // The file is read here, with plain reads, and decoded from memory: the codecs opening it
    // themselves could map it, and a mapped file that shrinks kills the process. The decoded
    // image (three bytes a pixel) is held beside the file's bytes while they are decoded.
    const std::uint64_t nImageBytes = dims
                                          ? CheckedProduct(dims->nWidth, dims->nHeight, 3)
                                                .value_or(std::numeric_limits<std::uint64_t>::max())
                                          : 0;
    WholeFileReader file;
    if (auto sProblem = file.Open(sInput, ImageCodecs::kMaxDecodeBytes, nImageBytes))
        return fail(*sProblem);
    progress.Begin("reading " + sInput, file.Length() * 8);
    std::vector<unsigned char> bytes;
    if (auto sProblem = file.Read(bytes)) {
        progress.Finish();
        return fail(*sProblem);
    }
    std::string sProblem;
    cv::Mat image = DecodeColourImage(bytes, sProblem);
    progress.Finish();
    std::vector<unsigned char>().swap(bytes);
    if (image.empty()) return fail(sProblem);

    progress.Begin("separating inks", image.total() * 4);
    std::vector<cv::Mat> planes;
    SplitPlanes(image, planes);
    image.release();
    std::vector<cv::Mat> layers;
    CPrnFile prnFile;
    if (!prnFile.RgbToCmyk(planes, layers)) {
        PrintError("separate", sInput + ": the colour planes could not be separated");
        return kExitFailed;
    }
    planes.clear();
    progress.Finish();

    if (args.Has("invert"))
        for (cv::Mat& layer : layers)
            cv::bitwise_not(layer, layer); // 255 - v, before the depth is chosen
    if (args.Has("dither") && nColorBit < 8) {
        // Each layer carries its error within itself: the four are dithered side by side.
        progress.Begin("dithering", layers.empty() ? 0 : layers[0].total() * layers.size());
        DitherLayers(layers, nColorBit);
        progress.Finish();
    }
    return WritePrn("separate", sOutput, layers, nColorBit, dpi.nX, dpi.nY, progress) ? kExitOk
                                                                                      : kExitFailed;
}

} // namespace

const Command kSeparateCommand{
    "separate",
    "separate a colour image into four ink layers and write a .prn file",
    "Usage: tintarium-cli separate IN -o OUT.prn [--bits 1|2|4|8] [--dpi X[,Y]] [--invert]\n"
    "                               [--dither]\n"
    "\n"
    "Reads the colour image IN (any format the image codecs read: PNG, TIFF, JPEG, BMP, PPM ...),\n"
    "separates it into cyan, magenta, yellow and black with full grey-component replacement\n"
    "(black takes all the darkness the three primaries share), and writes the four layers as\n"
    "OUT.prn in that order. An existing OUT.prn is replaced only once the whole file is written.\n"
    "IN is read whole into memory (up to 2 GiB - 1, after the memory check) and decoded there.\n"
    "An image of more than 2^30 pixels (or 2^20 a side) is refused from its header before it is\n"
    "decoded; OPENCV_IO_MAX_IMAGE_PIXELS (up to 2^31 - 1), OPENCV_IO_MAX_IMAGE_WIDTH and\n"
    "OPENCV_IO_MAX_IMAGE_HEIGHT in the environment raise these limits.\n"
    "\n",
    kOptions,
    RunSeparate,
    "Exit status: 0 written; 1 the image could not be read or the file could not be written;\n"
    "2 usage error.\n",
    ValueCompletion::kFile,
};
