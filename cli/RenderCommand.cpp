// `render`: one layer, every layer, or the colour composite of a file, as images.
#include "cli/BandSink.h"
#include "cli/Command.h"
#include "cli/Diagnostics.h"
#include "cli/HeaderReport.h"
#include "cli/PrnIo.h"
#include "cli/SeparatedTiff.h"
#include "color/PlaneInterleaving.h"
#include "color/ProofTransform.h"
#include "color/SpotInks.h"
#include "imageio/ImageOutput.h"
#include "imageio/ImageSizeLimit.h"
#include "imageio/RowImageWriter.h"
#include "inspect/InkOrder.h"
#include "platform/AtomicFileSet.h"
#include "platform/CFileException.h"
#include "platform/Counted.h"
#include "platform/EscapedText.h"
#include "prn/CPrnFile.h"
#include "prn/DotCodes.h"
#include "reduce/PreviewSize.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <limits>
#include <memory>
#include <opencv2/core.hpp>
#include <optional>

namespace fs = std::filesystem;

namespace {

// The options render accepts; which of them may go together is checked by ParseRequest, not here.
const OptionSpec kOptions[] = {
    {"layer", 0, true, "K", "the layer of index K"},
    {"composite", 0, false, "", "the colour composite; needs at least four layers"},
    {"layers", 0, true, "all", "every layer", ValueCompletion::kWords, "all"},
    {"output", 'o', true, "P",
     "the image to write, or with --layers all the folder (made if missing)",
     ValueCompletion::kFile},
    {"format", 0, true, "EXT",
     "the image format with --layers all: an extension of letters and digits\n"
     "(default png)",
     ValueCompletion::kWords, "png tif tiff pgm ppm bmp jpg"},
    {"fit", 0, true, "WxH", "a preview inside W x H pixels (each 1 to 1000000)"},
    {"square-dots", 0, false, "",
     "with --fit: keep the dot counts' proportions, not the printed ones"},
    {"scale", 0, true, "F", "a preview of the dot counts times F (0 < F <= 1)"},
    {"separated", 0, false, "", "the whole job as one separated TIFF (-o names a .tif)"},
    {"keep-depth", 0, false, "", "with --separated: samples of the file's own bits a dot"},
    {"inks", 0, true, "ORDER",
     "with --composite or --separated: the inks of layers 0-3, any order of\n"
     "the letters C, M, Y and K (default CMYK; e.g. KCMY: layer 0 black)",
     ValueCompletion::kWords, "CMYK KCMY KCYM"},
    {"profile", 0, true, "FILE.icc",
     "with --composite: a colour-managed proof, the inks as the CMYK of this\n"
     "ICC output profile turned into sRGB by littleCMS; 'default' is coated\n"
     "offset (default_cmyk.icc of the package libgs-common)",
     ValueCompletion::kFile},
    {"intent", 0, true, "I",
     "with --profile: perceptual, relative (the default: relative\n"
     "colorimetric), saturation or absolute (the paper's white and the\n"
     "press's black)",
     ValueCompletion::kWords, "perceptual relative saturation absolute"},
    {"no-bpc", 0, false, "", "with --profile: no black point compensation"},
    {"spot", 0, true, "K=L,a,b",
     "with --profile: extra ink K (layer 4-7) has the CIE L*a*b* of its solid\n"
     "and is laid over the process colour as a filter in linear light;\n"
     "several joined by '/' (4=52,73,-8/5=90,-5,80); without it layers 4-7\n"
     "are left out of the proof"},
};

// kSeparated is always written by RenderSeparated; the other three go to RenderStreaming or to the
// whole-file path of RunRender.
enum class What { kLayer, kComposite, kAllLayers, kSeparated };

// The checked options of one run; the fields marked with a choice of What are read only for that
// choice.
struct RenderRequest {
    std::string sInput;
    std::string sOutput;
    What eWhat = What::kLayer;
    int nLayer = 0;
    std::string sFormat = "png"; // with kAllLayers
    // A preview: the box of --fit (0 x 0 when not asked) or the factor of --scale (0 when not).
    std::uint32_t nFitWidth = 0;
    std::uint32_t nFitHeight = 0;
    bool bSquareDots = false;
    double dScale = 0;

    bool bKeepDepth = false;            // with kSeparated
    InkOrder inks;                      // the inks of layers 0-3, with kComposite and kSeparated
    std::optional<ProofSettings> proof; // with kComposite and --profile
    SpotInks spots;                     // with proof, the extra inks given

    // Both tests work because ParseFit gives each side at least 1 and ParseScale refuses any
    // factor that is not above 0.
    bool IsPreview() const { return nFitWidth > 0 || dScale > 0; }
};

// "WxH": a box of whole numbers of pixels.
void ParseFit(const std::string& sText, RenderRequest& r) {
    // The first x or X splits the box: "1024x768" gives "1024" and "768". Each side is parsed with
    // the bounds 1 and kMaxSide, so "0x10" is refused.
    const auto nX = sText.find_first_of("xX");
    if (nX == std::string::npos)
        throw UsageError("--fit: expected a box such as 1024x768, got '" + sText + "'");
    constexpr std::uint32_t kMaxSide = 1000000;
    r.nFitWidth = ParseCount(sText.substr(0, nX), "--fit", 1, kMaxSide);
    r.nFitHeight = ParseCount(sText.substr(nX + 1), "--fit", 1, kMaxSide);
}

double ParseScale(const std::string& sText) {
    std::size_t nUsed = 0;
    double dScale = 0;
    try {
        // stod throws when nothing converts or the value is out of range; nUsed is then set to 0
        // so that the check below refuses the text.
        dScale = std::stod(sText, &nUsed);
    } catch (const std::exception&) {
        nUsed = 0;
    }
    // Text left over ("0.5x") is refused by comparing nUsed with the length. The negated range
    // test also refuses NaN, since any comparison with NaN is false.
    if (nUsed == 0 || nUsed != sText.size() || !(dScale > 0 && dScale <= 1))
        throw UsageError("--scale: expected a factor above 0 and at most 1, got '" + sText + "'");
    return dScale;
}

// Refuses any option that does not fit the chosen output with a UsageError, before the input is
// opened; --separated returns as soon as its own checks pass.
RenderRequest ParseRequest(const CliArgs& args) {
    RenderRequest r;
    r.sInput = args.SingleOperand("FILE.prn");
    // Each Has counts as 0 or 1, so the sum is the number of the four choices given, and only a
    // sum of exactly 1 is accepted.
    const int nChoices = int(args.Has("layer")) + int(args.Has("composite")) +
                         int(args.Has("layers")) + int(args.Has("separated"));
    if (nChoices != 1)
        throw UsageError("give exactly one of --layer K, --composite, --layers all, --separated");
    r.sOutput = args.Required("output");
    // Parsed before the choices branch, so --composite and --separated both receive the order.
    if (auto sInks = args.Value("inks")) {
        if (!args.Has("composite") && !args.Has("separated"))
            throw UsageError("--inks applies to --composite and --separated");
        std::string sError;
        const std::optional<InkOrder> inks = InkOrder::Parse(*sInks, &sError);
        if (!inks) throw UsageError("--inks: " + sError);
        r.inks = *inks;
    }
    if (args.Has("separated")) {
        r.eWhat = What::kSeparated;
        r.bKeepDepth = args.Has("keep-depth");
        const std::string sExt = ImageExtension(r.sOutput);
        if (sExt != ".tif" && sExt != ".tiff")
            throw UsageError("--separated writes a TIFF: name the output .tif or .tiff");
        // These options shape a single image or a folder of images, which a separated TIFF is
        // neither.
        for (const char* pszOther : {"fit", "scale", "square-dots", "format"})
            if (args.Has(pszOther))
                throw UsageError(std::string("--") + pszOther + " does not apply to --separated");
        // Output and input must not be the same file; a separated TIFF is only checked here, since
        // it never reaches the checks further down.
        RequireDistinctFiles(r.sInput, r.sOutput);
        return r;
    }
    if (args.Has("keep-depth")) throw UsageError("--keep-depth applies to --separated");
    if (args.Has("profile") && !args.Has("composite"))
        throw UsageError("--profile applies to --composite");
    // Each of these only changes the proof, so it is refused unless --profile is given too.
    for (const char* pszOption : {"intent", "no-bpc", "spot"})
        if (args.Has(pszOption) && !args.Has("profile"))
            throw UsageError(std::string("--") + pszOption + " applies to --profile");
    if (args.Has("fit") && args.Has("scale")) throw UsageError("give --fit or --scale, not both");
    if (auto sFit = args.Value("fit")) ParseFit(*sFit, r);
    if (auto sScale = args.Value("scale")) r.dScale = ParseScale(*sScale);
    r.bSquareDots = args.Has("square-dots");
    if (r.bSquareDots && !args.Has("fit")) throw UsageError("--square-dots applies to --fit");
    if (auto sLayer = args.Value("layer")) {
        r.eWhat = What::kLayer;
        // The upper bound is the largest int32, so the cast to int cannot change the value.
        r.nLayer = static_cast<int>(
            ParseCount(*sLayer, "--layer", 0, std::numeric_limits<std::int32_t>::max()));
    } else if (args.Has("composite")) {
        r.eWhat = What::kComposite;
        if (auto sProfile = args.Value("profile")) {
            ProofSettings& proof = r.proof.emplace();
            proof.sProfile = *sProfile;
            if (auto sIntent = args.Value("intent"))
                if (!ProofTransform::ParseIntent(*sIntent, proof.intent))
                    throw UsageError("--intent: expected perceptual, relative, saturation or "
                                     "absolute, got '" +
                                     *sIntent + "'");
            proof.bBlackPointCompensation = !args.Has("no-bpc");
            if (auto sSpot = args.Value("spot")) {
                std::string sError;
                if (!SpotInks::Parse(*sSpot, r.spots, sError))
                    throw UsageError("--spot: " + sError);
            }
        }
    } else {
        // The dereference holds a value: exactly one choice was given, and it is neither --layer
        // nor --composite, so it is --layers.
        if (*args.Value("layers") != "all")
            throw UsageError("--layers: expected 'all', got '" + *args.Value("layers") + "'");
        r.eWhat = What::kAllLayers;
    }
    if (r.eWhat == What::kAllLayers) {
        if (auto sFormat = args.Value("format")) {
            r.sFormat = *sFormat;
            // A leading dot is dropped, so "--format .tif" and "--format tif" name the same
            // format.
            if (!r.sFormat.empty() && r.sFormat[0] == '.') r.sFormat.erase(0, 1);
        }
        // A bare extension: anything else would put the files elsewhere or name them oddly.
        const bool bBare = std::all_of(r.sFormat.begin(), r.sFormat.end(),
                                       [](unsigned char c) { return std::isalnum(c) != 0; });
        // "--format ." ends up empty here and is refused. The message dereferences the option's
        // text: only a given --format can fail, since the default "png" passes.
        if (r.sFormat.empty() || !bBare)
            throw UsageError("--format: expected an extension such as png (letters and digits), "
                             "got '" +
                             *args.Value("format") + "'");
        // The format is tried on a sample name, as grey, because every layer file shares the
        // extension and is refused before the input is read.
        if (auto sProblem = ImageFormatProblem("layer." + r.sFormat, ImageKind::kGrey))
            throw UsageError("--format " + r.sFormat + ": " + *sProblem);
    } else {
        if (args.Has("format"))
            throw UsageError("--format applies to --layers all; the extension of -o chooses the "
                             "format of a single image");
        RequireDistinctFiles(r.sInput, r.sOutput);
        // Only the composite is written in colour; a single layer is grey.
        const ImageKind kind = r.eWhat == What::kComposite ? ImageKind::kColour : ImageKind::kGrey;
        if (auto sProblem = ImageFormatProblem(r.sOutput, kind))
            throw UsageError(r.sOutput + ": " + *sProblem);
    }
    return r;
}

// Prints the path and the text, and returns the failure status, so a caller can return its result
// at once.
int Fail(const std::string& sPath, const std::string& sText) {
    PrintError("render", sPath + ": " + sText);
    return kExitFailed;
}

std::string Describe(const cv::Mat& image) {
    return std::to_string(image.cols) + " x " + std::to_string(image.rows) + " dots, " +
           (image.channels() == 1 ? "grey" : "colour");
}

// Bytes per dot as written: a grey image goes into .ppm as colour.
unsigned WrittenChannels(const std::string& sPath, int nChannels) {
    // A grey image is widened to three bytes a dot in .ppm, so a grey .ppm is sized as colour:
    // 1000 x 1000 dots count as 3000000 bytes.
    return ImageExtension(sPath) == ".ppm" ? 3u : static_cast<unsigned>(nChannels);
}

// The size of the images written: the job's, or the preview's.
PreviewSize OutputSize(const RenderRequest& r, const PrnHeader& h) {
    // A job with a zero side keeps its own size; no preview is computed from an empty job.
    if (h.nWidth == 0 || h.nHeight == 0) return {h.nWidth, h.nHeight};
    if (r.nFitWidth > 0)
        return FitPreview(h.nWidth, h.nHeight, h.nDpiX, h.nDpiY, r.nFitWidth, r.nFitHeight,
                          r.bSquareDots);
    if (r.dScale > 0) return ScalePreview(h.nWidth, h.nHeight, r.dScale);
    return {h.nWidth, h.nHeight};
}

// The header of a file the reader accepts; nothing when it refuses the file or cannot read it
// (the reader then gives the reason).
std::optional<PrnHeader> AcceptedHeader(const std::string& sPath) {
    // A file that cannot be opened or read gives nothing here; the reader that opens it later
    // reports the reason.
    try {
        const HeaderReport check = HeaderReport::Inspect(CString(sPath));
        // A file the reader refuses is told by the reader's reasons, not by a size it never has.
        if (check.Refusals().empty()) return check.Header();
    } catch (const CFileException&) {
    }
    return std::nullopt;
}

// Why the images this request writes are too large for their format, judged from the header
// before anything is decoded; nothing when they fit.
std::optional<std::string> SizeProblem(const RenderRequest& r, const PrnHeader& header) {
    // All layer images share a size and a format, so one sample name stands for all of them.
    const std::string sOut = r.eWhat == What::kAllLayers ? "layer." + r.sFormat : r.sOutput;
    const int nChannels = r.eWhat == What::kComposite ? 3 : 1;
    const PreviewSize size = OutputSize(r, header);
    return ImageWriteSizeProblem(ImageExtension(sOut), size.nWidth, size.nHeight,
                                 WrittenChannels(sOut, nChannels));
}

// Writes the image, or adds it to pSet; a refusal of the codec or the file system is told with
// the file's name.
bool Save(const std::string& sPath, const cv::Mat& image, Progress& progress,
          AtomicFileSet* pSet = nullptr) {
    // Refused before anything is encoded, with the same size rule that SizeProblem applies from
    // the header.
    if (auto sProblem = ImageWriteSizeProblem(ImageExtension(sPath), image.cols, image.rows,
                                              WrittenChannels(sPath, image.channels()))) {
        Fail(sPath, *sProblem);
        return false;
    }
    // Passing the image's bytes lets an encode of kLongWorkBytes or more be shown at once, since
    // the codec does not report on its way.
    progress.Begin("writing " + sPath, image.total() * image.elemSize());
    bool bOk = false;
    try {
        bOk = WriteImage(sPath, image, pSet);
    } catch (const CFileException& e) {
        // The progress line is cleared before the message, so on a terminal the error does not
        // land on the line being redrawn.
        progress.Finish();
        Fail(sPath, "cannot write: " + SystemReason(e));
        return false;
    }
    progress.Finish();
    if (!bOk)
        Fail(sPath, "the " + ImageExtension(sPath) + " codec could not encode this image (" +
                        Describe(image) + ")");
    return bOk;
}

// Refuses an image its format would change, before anything is written.
bool FitsFormat(const std::string& sPath, const cv::Mat& image) {
    // Checked against the whole decoded image, so only gathered or fully read images come here.
    auto sProblem = ImageContentProblem(sPath, image);
    if (sProblem) Fail(sPath, *sProblem);
    return !sProblem;
}

// Makes the folder of --layers all as part of the set, which takes it away again unless the set
// is committed; false when it cannot be made, with the reason told.
bool MakeFolders(AtomicFileSet& files, const std::string& sFolder) {
    try {
        files.CreateFolders(sFolder);
        return true;
    } catch (const CFileException& e) {
        Fail(sFolder, "cannot make the folder: " + SystemReason(e));
        return false;
    }
}

// For input "jobs/a.prn", output "out", format "png" and k 2 the path is "out/a-layer2.png": the
// stem drops the folder and the extension.
std::string LayerPath(const RenderRequest& r, std::uint32_t k) {
    const std::string sStem = fs::path(r.sInput).stem().string();
    return (fs::path(r.sOutput) / (sStem + "-layer" + std::to_string(k) + "." + r.sFormat))
        .string();
}

// Whether every image of the request is written row by row, as the bands are decoded.
bool Streams(const RenderRequest& r) {
    // Decided by the extension alone, and for --layers all by the shared format.
    return RowImageWriter::Streams(
        ImageExtension(r.eWhat == What::kAllLayers ? "layer." + r.sFormat : r.sOutput));
}

// Why the file's layers cannot give the images asked for; nothing when they can.
std::optional<std::string> LayerProblem(const RenderRequest& r, const PrnHeader& h) {
    // The same checks that RunRender makes on a whole read file, here made from the header before
    // any band is decoded.
    const auto nColor = static_cast<int>(h.nColor);
    if (nColor == 0) return "the file holds no layers";
    if (h.nWidth == 0 || h.nHeight == 0)
        return "the layers are empty (" + std::to_string(h.nWidth) + " x " +
               std::to_string(h.nHeight) + " dots)";
    // One layer is told as "(0)", four as "(0 to 3)".
    if (r.eWhat == What::kLayer && r.nLayer >= nColor)
        return "there is no layer " + std::to_string(r.nLayer) + "; the file has " +
               Counted(nColor, "layer") +
               (nColor == 1 ? " (0)" : " (0 to " + std::to_string(nColor - 1) + ")");
    if (r.eWhat == What::kComposite && nColor < 4)
        return "a composite needs four layers (cyan, magenta, yellow, black); the file has " +
               Counted(nColor, "layer");
    return std::nullopt;
}

// Entry n is the layer that holds ink n in the order cyan, magenta, yellow, black: --inks KCMY
// puts black in layer 0 and gives {1, 2, 3, 0}.
InkLayers LayersOfInks(const InkOrder& inks) {
    InkLayers layers{};
    const InkRole roles[] = {InkRole::Cyan, InkRole::Magenta, InkRole::Yellow, InkRole::Black};
    for (std::size_t n = 0; n < 4; ++n)
        layers[n] = static_cast<std::uint32_t>(inks.LayerOf(roles[n]));
    return layers;
}

// Writes the whole job as one separated TIFF, row by row as the bands are decoded.
int RenderSeparated(const RenderRequest& r, Progress& progress) {
    PrnBandReader reader;
    std::vector<std::string> reasons;
    // A refusal is told with every reason collected for the file.
    if (!OpenPrnBands(r.sInput, reader, reasons)) {
        PrintReasons("render", r.sInput, reasons);
        return kExitFailed;
    }
    const PrnHeader h = reader.GetHeader();
    if (auto sProblem = LayerProblem(r, h)) return Fail(r.sInput, *sProblem);
    // Keeping depth writes the stored codes as samples, so only the depths DotCodes supports can
    // be kept.
    if (r.bKeepDepth && !DotCodes::IsSupportedDepth(h.nColorBit))
        return Fail(r.sInput, "--keep-depth keeps 1, 2, 4 or 8 bits a dot; the file has " +
                                  Counted(h.nColorBit, "bit"));
    const TiffRowWriter::Layout layout = SeparatedLayout(h, r.bKeepDepth, r.inks);
    try {
        CFile file;
        CFileException error;
        // A failed open is thrown, so it is told by the same catch as a failed write.
        if (!file.Open(CString(r.sOutput), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary,
                       &error))
            throw error;
        // One row holds every layer's sample for each dot, rounded up to whole bytes: 1000 dots, 4
        // layers and 1 bit give 4000 bits, which is 500 bytes; 3 dots of 1 bit give 1 byte. The
        // product is taken in 64 bits.
        std::vector<std::uint8_t> row(
            (std::uint64_t{h.nWidth} * h.nColor * layout.nBitsPerSample + 7) / 8);
        {
            // The writer lives in an inner scope, so it is gone before the file is closed.
            TiffRowWriter writer(file, h.nWidth, h.nHeight, layout);
            progress.Begin("separating " + r.sInput);
            for (PrnBand band; reader.Next(band);) {
                for (std::size_t i = 0; i < band.nRows; ++i) {
                    SeparatedRow(band, i, h, r.bKeepDepth, row.data());
                    writer.WriteRow(row.data());
                }
                // Progress is counted in rows decoded against the job's height.
                progress.Update(reader.GetRowsDone(), h.nHeight);
            }
            progress.Finish();
            // Next returns false both at the end and on a failure, so Failed tells the two apart.
            if (reader.Failed()) {
                PrintReasons("render", r.sInput, BandRefusalReasons(r.sInput, reader));
                return kExitFailed; // the file is dropped unclosed
            }
            // Reached only after every row has been written and the reader has not failed.
            writer.Finish();
        }
        file.Close();
    } catch (const CFileException& e) {
        progress.Finish();
        return Fail(r.sOutput, "cannot write: " + SystemReason(e));
    }
    return kExitOk;
}

// Writes the images row by row as the bands are decoded, so the memory taken is that of a band
// and a row whatever the size of the job. Every file is written to a temporary that takes its
// name only once the whole image is written (with --layers all, all of them together).
int RenderStreaming(const RenderRequest& r, Progress& progress) {
    // Opens the bands, checks the layers, picks the layers to decode, builds one image and one
    // sink for each output, and feeds every band to every sink. Gathered images are saved at the
    // end, and the file set is committed only after everything has succeeded.
    PrnBandReader reader;
    std::vector<std::string> reasons;
    if (!OpenPrnBands(r.sInput, reader, reasons)) {
        PrintReasons("render", r.sInput, reasons);
        return kExitFailed;
    }
    const PrnHeader h = reader.GetHeader();
    if (auto sProblem = LayerProblem(r, h)) return Fail(r.sInput, *sProblem);
    std::vector<std::uint32_t> layers; // of the layer images written
    if (r.eWhat == What::kLayer) layers.push_back(static_cast<std::uint32_t>(r.nLayer));
    if (r.eWhat == What::kAllLayers)
        for (std::uint32_t k = 0; k < h.nColor; ++k)
            layers.push_back(k);
    // Bit k asks for layer k. The composite takes layers 0 to 3 whatever the ink order, since
    // --inks only permutes them; a --spot on layer 5 adds 0x20, which gives 0x2F.
    std::uint32_t nMask = r.eWhat == What::kComposite ? 0xFu : 0u;
    for (const SpotInks::Spot& spot : r.spots.Spots()) {
        // Checked before the shift, so a spot layer the file does not have never enters the mask.
        if (spot.nLayer >= static_cast<int>(h.nColor))
            return Fail(r.sInput, "--spot names layer " + std::to_string(spot.nLayer) +
                                      "; the file has " + Counted(h.nColor, "layer"));
        nMask |= 1u << spot.nLayer;
    }
    for (std::uint32_t k : layers)
        nMask |= 1u << k;
    // Only the layers in the mask are decoded; --layer 2, for example, decodes layer 2 alone.
    reader.SelectLayers(nMask);

    AtomicFileSet files; // every file or none, and the folders made for them: dropped unless
                         // committed
    if (r.eWhat == What::kAllLayers && !MakeFolders(files, r.sOutput)) return kExitFailed;
    std::vector<std::string> paths;
    if (r.eWhat == What::kAllLayers)
        for (std::uint32_t k : layers)
            paths.push_back(LayerPath(r, k));
    else
        paths.push_back(r.sOutput);
    const bool bComposite = r.eWhat == What::kComposite;
    const int nChannels = bComposite ? 3 : 1;
    const PreviewSize size = OutputSize(r, h);
    // A preview in a format not written row by row is gathered whole (it is small) and written
    // by the codec; every other image goes out row by row.
    const bool bGather = !RowImageWriter::Streams(ImageExtension(paths[0]));
    // A reduced composite of one bit a dot is counted straight from the stored bits.
    const bool bCountPacked =
        bComposite && (size.nWidth != h.nWidth || size.nHeight != h.nHeight) && h.nColorBit == 1;
    // The bands then keep the stored bits, which the packed composite and proof sinks count
    // directly.
    if (bCountPacked) reader.KeepPacked();
    // The proof's profile is opened, and refused, before anything is written.
    std::unique_ptr<ProofTransform> proof;
    std::vector<std::uint8_t> srgb;
    SpotInks spots;
    if (r.proof) {
        std::string sError;
        // The profile is opened here, so a profile that cannot be used ends the run before any
        // file is created.
        proof = ProofTransform::Make(*r.proof, sError, true);
        if (!proof) {
            std::fprintf(stderr, "tintarium-cli render: %s\n", PrintableText(sError).c_str());
            return kExitFailed;
        }
        // These bytes go to the row writers, so that formats that take a profile are marked as
        // sRGB.
        srgb = ProofTransform::SrgbProfileBytes();
        spots = r.spots;
        // The parsed spots are copied and prepared against this run's transform.
        spots.Prepare(*proof);
        // Extra inks no --spot describes are left out, and the command says so.
        std::string sLeftOut;
        // Layers from 4 up that are outside the mask have no --spot. With six layers and --spot on
        // layer 4 only, layer 5 is reported as left out.
        for (std::uint32_t k = 4; k < h.nColor; ++k)
            if ((nMask >> k & 1u) == 0)
                sLeftOut += (sLeftOut.empty() ? "" : ", ") + std::to_string(k);
        if (!sLeftOut.empty())
            std::fprintf(stderr,
                         "tintarium-cli render: %s: extra ink layers %s are left out of the proof "
                         "(--spot gives their colour)\n",
                         PrintableText(r.sInput).c_str(), sLeftOut.c_str());
    }

    std::vector<std::unique_ptr<ImageRows>> images;
    std::vector<std::unique_ptr<BandSink>> sinks;
    // Updated before each step that can throw, so the catch below names the file being handled
    // when it failed.
    std::string sPath; // the file being written, for the message when it fails
    try {
        for (std::size_t n = 0; n < paths.size(); ++n) {
            sPath = paths[n];
            // A gathered image holds the whole preview in memory; otherwise the rows go to a
            // writer on a file created in the set, which is kept only when the set is committed.
            images.push_back(
                bGather ? std::make_unique<ImageRows>(size.nWidth, size.nHeight, nChannels)
                        : std::make_unique<ImageRows>(
                              RowImageWriter::Make(files.Create(sPath), ImageExtension(sPath),
                                                   size.nWidth, size.nHeight, nChannels,
                                                   proof ? &srgb : nullptr),
                              size.nWidth, nChannels));
            // Every output has its own sink, and all of them read the same bands: a proof when
            // --profile is given, otherwise the composite or one layer.
            if (proof)
                sinks.push_back(BandSink::ForProof(h, LayersOfInks(r.inks), size, bCountPacked,
                                                   *proof, spots, *images.back()));
            else
                sinks.push_back(bComposite
                                    ? BandSink::ForComposite(h, LayersOfInks(r.inks), size,
                                                             bCountPacked, *images.back())
                                    : BandSink::ForLayer(h, layers[n], size, *images.back()));
        }
        progress.Begin("rendering " + r.sInput);
        // Each band is given to every sink in order before the next band is read, so only one band
        // is held at a time.
        for (PrnBand band; reader.Next(band);) {
            for (std::size_t n = 0; n < sinks.size(); ++n) {
                sPath = paths[n];
                sinks[n]->Add(band);
            }
            progress.Update(reader.GetRowsDone(), h.nHeight);
        }
        progress.Finish();
        if (reader.Failed()) {
            PrintReasons("render", r.sInput, BandRefusalReasons(r.sInput, reader));
            return kExitFailed;
        }
        // Finishing closes out every written image; a failure here is still told with its path.
        for (std::size_t n = 0; n < images.size(); ++n) {
            sPath = paths[n];
            images[n]->Finish();
        }
        // The proof's transform was made in the background: no file is kept if it could not be.
        if (std::string sError; proof && !proof->Made(sError)) {
            std::fprintf(stderr, "tintarium-cli render: %s\n", PrintableText(sError).c_str());
            return kExitFailed;
        }
    } catch (const CFileException& e) {
        progress.Finish();
        return Fail(sPath, "cannot write: " + SystemReason(e));
    }
    // Every gathered image is checked before any is saved, so a refusal stops the run before any
    // encoding.
    for (std::size_t n = 0; n < images.size(); ++n)
        if (images[n]->IsGathered() && !FitsFormat(paths[n], images[n]->Gathered()))
            return kExitFailed;
    // Saved into the set, so none of them replaces an existing file until the commit.
    for (std::size_t n = 0; n < images.size(); ++n)
        if (images[n]->IsGathered() && !Save(paths[n], images[n]->Gathered(), progress, &files))
            return kExitFailed;
    try {
        // Every file of the set takes its name together; for --layers all a failure is told
        // against the folder.
        files.Commit();
    } catch (const CFileException& e) {
        if (r.eWhat == What::kAllLayers)
            return Fail(r.sOutput, "cannot write the layer files: " + SystemReason(e));
        return Fail(r.sOutput, "cannot write: " + SystemReason(e));
    }
    return kExitOk;
}

// --separated is handled on its own. For the others, the header of an accepted file is checked
// first for layer paths that clash with the input and for images too large for their format. Then
// the request is rendered band by band, or by reading the whole file.
int RunRender(const CliArgs& args, Progress& progress) {
    const RenderRequest r = ParseRequest(args);
    if (r.eWhat == What::kSeparated) return RenderSeparated(r, progress);
    // A refused or unreadable file skips these checks; the reader opened later gives its reasons.
    if (const std::optional<PrnHeader> header = AcceptedHeader(r.sInput)) {
        if (r.eWhat == What::kAllLayers) {
            std::vector<std::string> paths;
            for (std::uint32_t k = 0; k < header->nColor; ++k)
                paths.push_back(LayerPath(r, k));
            // Every layer's path must differ from the input; the number of paths comes from the
            // header's layer count.
            RequireDistinctFiles(r.sInput, paths);
        }
        if (auto sProblem = SizeProblem(r, *header)) return Fail(r.sOutput, *sProblem);
    }
    // The proof is made band by band, whatever the format.
    if (Streams(r) || r.IsPreview() || r.proof) return RenderStreaming(r, progress);
    // Only a full-size image with no profile, in a format not written row by row, reaches this
    // point; the whole file is decoded into memory.
    PrnReadResult read = ReadPrn(r.sInput, progress);
    if (!read.bOk) {
        PrintReasons("render", r.sInput, read.reasons);
        return kExitFailed;
    }
    std::vector<cv::Mat>& layers = read.content.layers;
    const int nColor = static_cast<int>(layers.size());
    if (nColor == 0) return Fail(r.sInput, "the file holds no layers");
    // A job with a zero side has empty layers, and is refused as it is in LayerProblem.
    if (layers[0].empty())
        return Fail(r.sInput, "the layers are empty (" +
                                  std::to_string(read.content.header.nWidth) + " x " +
                                  std::to_string(read.content.header.nHeight) + " dots)");

    switch (r.eWhat) {
    case What::kSeparated:
        // Never reached: RunRender has already sent this choice to RenderSeparated.
        break; // written by RenderSeparated
    case What::kLayer:
        if (r.nLayer >= nColor)
            return Fail(r.sInput,
                        "there is no layer " + std::to_string(r.nLayer) + "; the file has " +
                            Counted(nColor, "layer") +
                            (nColor == 1 ? " (0)" : " (0 to " + std::to_string(nColor - 1) + ")"));
        if (!FitsFormat(r.sOutput, layers[r.nLayer])) return kExitFailed;
        return Save(r.sOutput, layers[r.nLayer], progress) ? kExitOk : kExitFailed;
    case What::kComposite: {
        if (nColor < 4)
            return Fail(r.sInput, "a composite needs four layers (cyan, magenta, yellow, black); "
                                  "the file has " +
                                      Counted(nColor, "layer"));
        // The work is four bytes a dot, so a large conversion is shown at once.
        progress.Begin("building the composite", layers[0].total() * 4);
        // The layers in the order cyan, magenta, yellow, black, as the conversion takes them.
        std::vector<cv::Mat> inkLayers;
        for (std::uint32_t k : LayersOfInks(r.inks))
            inkLayers.push_back(layers[k]);
        layers.clear(); // the layers are held by inkLayers alone: the rest give their memory back
        std::vector<cv::Mat> planes;
        CPrnFile prnFile;
        // The conversion gives separate colour planes, which MergePlanes then joins into one
        // image.
        if (!prnFile.CmykToRgb(inkLayers, planes))
            return Fail(r.sInput, "the ink layers could not be converted to colour");
        inkLayers.clear(); // the layers are no longer needed: give their memory back
        cv::Mat composite;
        MergePlanes(planes, composite);
        planes.clear();
        progress.Finish();
        return Save(r.sOutput, composite, progress) ? kExitOk : kExitFailed;
    }
    case What::kAllLayers: {
        const auto pathOf = [&](int k) { return LayerPath(r, static_cast<std::uint32_t>(k)); };
        // Every layer is checked before the folder is made, so a refusal leaves no folder behind.
        for (int k = 0; k < nColor; ++k)
            if (!FitsFormat(pathOf(k), layers[k])) return kExitFailed;
        AtomicFileSet files; // every layer's file or none: dropped unless committed
        if (!MakeFolders(files, r.sOutput)) return kExitFailed;
        for (int k = 0; k < nColor; ++k)
            if (!Save(pathOf(k), layers[k], progress, &files)) return kExitFailed;
        try {
            files.Commit();
        } catch (const CFileException& e) {
            return Fail(r.sOutput, "cannot write the layer files: " + SystemReason(e));
        }
        return kExitOk;
    }
    }
    // Every value of What returns inside the switch; this covers a value outside the enum.
    return kExitFailed;
}

} // namespace

// The command as the CLI lists it and runs it: its name, summary, help, options, RunRender as its
// entry point, the exit status text and what its operand completes to.
const Command kRenderCommand{
    "render",
    "write a layer, every layer or the colour composite as an image",
    "Usage: tintarium-cli render FILE.prn --layer K -o OUT [--fit WxH | --scale F]\n"
    "       tintarium-cli render FILE.prn --composite -o OUT [--fit WxH | --scale F] [--inks "
    "ORDER]\n"
    "                     [--profile FILE.icc|default [--intent I] [--no-bpc] [--spot K=L,a,b]]\n"
    "       tintarium-cli render FILE.prn --layers all -o DIR [--format EXT] [--fit WxH | --scale "
    "F]\n"
    "\n"
    "Writes the decoded 8-bit layer K (0 = first) as a grey image, the composite of layers\n"
    "0-3 (as cyan, magenta, yellow, black, or in the order --inks gives) as a colour image, or\n"
    "every layer into the folder DIR\n"
    "as <stem>-layer<K>.<EXT>, where <stem> is FILE's name without its extension. Dot values\n"
    "are written as stored after decoding: 0 = no ink, 255 = full ink.\n"
    "The extension of OUT chooses the format (.png, .tif, .tiff, .pgm, .ppm, .bmp, ...); an\n"
    "existing file is replaced only once the whole image is written, and with --layers all only\n"
    "once every layer's file is written (a failed set takes away the folders it made). No file\n"
    "written may be FILE itself, by any name or link. A format that cannot hold\n"
    "the image (a colour composite as .pgm, 8-bit dots as .exr) is refused before FILE is read;\n"
    ".pbm holds black and white only and is written only when every dot is 0 or 255. Images\n"
    "larger than their format takes (.pgm, .ppm, .bmp: 2 GiB less 1 MiB; .png: 1000000 dots a\n"
    "side; .jpg: 65500; .webp: 16383) are refused before the file is read.\n"
    "\n"
    ".png, .tif, .pgm and .ppm are written row by row as FILE is decoded band by band, so a job\n"
    "of any size takes a few tens of MB; --layer K decodes layer K only, and .png and .tif are\n"
    "compressed on a thread of their own beside the decoding. Other formats are encoded from\n"
    "the whole decoded image, which must fit in memory (the command says so before it starts).\n"
    "\n"
    "Previews: --fit WxH writes the largest image inside W x H pixels with the job's printed\n"
    "proportions (from its dpi; with --square-dots from its dot counts), --scale F the job's dot\n"
    "counts times F. Each pixel is the mean of the dots it covers, a dot on its edge counted by\n"
    "the share inside, so halftones become the grey they print as; for the composite the colour\n"
    "of each dot is averaged. Previews are made in the same single pass, in any format.\n"
    "\n"
    "--separated writes the whole job as one separated TIFF: one ink a sample in the file's\n"
    "layer order (ink set CMYK for four layers in the order C, M, Y, K, else multi-ink with the\n"
    "inks' names, which --inks gives for layers 0-3), resolution\n"
    "from the dpi, in strips; 8 bits a sample with each stored code scaled so a full dot is 255\n"
    "(a 4-bit code c becomes c x 17), or the stored 1, 2, 4 or 8-bit codes with --keep-depth.\n"
    "import turns it back into the same .prn.\n"
    "\n"
    "--profile makes the composite a colour-managed proof: layers 0-3 are the CMYK of the ICC\n"
    "output profile (each dot's ink its code over the largest code), turned into sRGB by\n"
    "littleCMS with --intent (relative colorimetric and black point compensation by default;\n"
    "absolute shows the paper's white). 'default' is coated offset, the profile default_cmyk.icc\n"
    "of the Debian package libgs-common; any CMYK output profile is taken, anything else is\n"
    "refused before a file is written. At full size each dot is its own colour. Below full size\n"
    "each plate's mean ink over the pixel goes through the profile, not the mean of proofed\n"
    "dots: a profile is made for tone values, and averaged solids would proof halftones too\n"
    "light. --spot gives extra inks (layers 4-7) their solid's L*a*b*, laid over as filters in\n"
    "linear light; without it they are left out. PNG and TIFF are marked as sRGB.\n"
    "\n",
    kOptions,
    RunRender,
    "Exit status: 0 written; 1 the file was refused, has no such layer or too few layers for a\n"
    "composite, or an image could not be written; 2 usage error.\n",
    ValueCompletion::kPrnFile,
};
