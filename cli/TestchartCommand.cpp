// `testchart`: a printer's test form written as a four-layer ".prn" file.
#include "cli/Command.h"
#include "cli/PrnIo.h"
#include "cli/TestChartDrawing.h"
#include "platform/base/CheckedSize.h"
#include "reduce/Dither.h"

namespace {

// Only `output` is required (through Required); size, bits and dpi fall back to their defaults.
const OptionSpec kOptions[] = {
    {"output", 'o', true, "P", "the .prn file to write", ValueCompletion::kPrnFile},
    {"size", 0, true, "WxH",
     "width and height in dots (default 2400x1600; each side at least 120)"},
    {"bits", 0, true, "N", "bits per dot: 1, 2, 4 or 8 (default 8)", ValueCompletion::kWords,
     "1 2 4 8"},
    {"dpi", 0, true, "X[,Y]", "resolution in dots per inch (default 720; Y = X when omitted)"},
};

// Sides beyond this are not a printed sheet; the dot and file limits below bind first anyway.
constexpr int kMaxSide = 1 << 20;
// The form is drawn in memory as four 8-bit layers: at most 4 GiB of them.
constexpr std::uint64_t kMaxDots = 1ull << 30;
// The header and all layer bytes must stay below 4 GiB, that is, the file size must fit in 32
// bits.
constexpr std::uint64_t kMaxFileSize = (1ull << 32) - 1;

int RunTestchart(const CliArgs& args, Progress& progress) {
    // The command takes no operands; the first one left over is reported as a usage error.
    if (!args.Operands().empty())
        throw UsageError("unexpected argument '" + args.Operands()[0] + "'");
    const std::string sOutput = args.Required("output");
    RequirePrnOutput(sOutput);
    // These sides match TestChartLayout's defaults.
    DotSize size{2400, 1600};
    // ParseSize holds each side between kTestChartMinSide and kMaxSide.
    if (auto sSize = args.Value("size")) size = ParseSize(*sSize, kTestChartMinSide, kMaxSide);
    const unsigned nColorBit = args.Has("bits") ? ParseColorBit(*args.Value("bits")) : 8;
    const Dpi dpi = args.Has("dpi") ? ParseDpi(*args.Value("dpi")) : Dpi{};

    // Multiplied in 64 bits, so even the largest allowed sides cannot overflow; 2400 x 1600 is
    // 3,840,000 dots.
    const std::uint64_t nDots = std::uint64_t(size.nWidth) * std::uint64_t(size.nHeight);
    if (nDots > kMaxDots)
        throw UsageError("--size: " + std::to_string(nDots) + " dots per layer; at most " +
                         std::to_string(kMaxDots));
    // Each line is padded to whole 32-bit words. At 1 bit, 2400 dots take (2400 + 31) / 32 = 75
    // words, which is 300 bytes; at 8 bits they take 2400 bytes.
    const std::uint64_t nLineBytes = (std::uint64_t(size.nWidth) * nColorBit + 31) / 32 * 4;
    // Multiplies by the height and the four layers; an empty result means the product overflowed
    // and is refused like an oversized file.
    auto nFileSize = CheckedProduct(nLineBytes, size.nHeight, 4);
    if (!nFileSize || *nFileSize + kPrnHeaderSize > kMaxFileSize)
        throw UsageError("--size: a " + std::to_string(size.nWidth) + " x " +
                         std::to_string(size.nHeight) + " form at " + std::to_string(nColorBit) +
                         " bits per dot would make a file of 4 GiB or more");

    // The drawing step reports against four units per dot, one for each layer.
    progress.Begin("drawing the test form", nDots * 4);
    TestChartLayout layout;
    layout.nWidth = size.nWidth;
    layout.nHeight = size.nHeight;
    layout.sCaption = "Tintarium test form   " + std::to_string(size.nWidth) + " x " +
                      std::to_string(size.nHeight) + " dots   " + std::to_string(dpi.nX) + " x " +
                      std::to_string(dpi.nY) + " dpi   " + std::to_string(nColorBit) +
                      (nColorBit == 1 ? " bit" : " bits") + " per dot   C M Y K";
    std::vector<cv::Mat> layers = DrawTestChart(layout);
    progress.Finish();
    // Below 8 bits, each drawn 8-bit layer is dithered in place to the chosen depth before being
    // written, with progress after every layer.
    if (nColorBit < 8) {
        progress.Begin("dithering");
        for (size_t k = 0; k < layers.size(); ++k) {
            DitherLayer(layers[k], nColorBit);
            progress.Update(k + 1, layers.size());
        }
        progress.Finish();
    }
    // A failed write maps to kExitFailed; usage errors leave as UsageError exceptions.
    return WritePrn("testchart", sOutput, layers, nColorBit, dpi.nX, dpi.nY, progress)
               ? kExitOk
               : kExitFailed;
}

} // namespace

// The command's name, help, options, handler and exit-status text.
const Command kTestchartCommand{
    "testchart",
    "write a printer's test form as a .prn file",
    "Usage: tintarium-cli testchart -o OUT.prn [--size WxH] [--bits N] [--dpi X[,Y]]\n"
    "\n"
    "Writes a printer's test form as four ink layers in the composite's roles (0 cyan, 1 magenta,\n"
    "2 yellow, 3 black): 0-100 % step wedges and smooth gradients of each ink, overprint patches\n"
    "(C+M, C+Y, M+Y, C+M+Y, C+M+Y+K at 100 % and 50 %), a colour field, registration marks "
    "(circle\n"
    "and cross in all four inks) at the corners, 1-dot hairlines of each ink, line pairs with\n"
    "gaps of 1 to 4 dots and a star target. At 1, 2 or 4 bits per dot the form is dithered\n"
    "(Floyd-Steinberg) so that its tones stay visible.\n"
    "\n",
    kOptions,
    RunTestchart,
    "Exit status: 0 written; 1 the file could not be written; 2 usage error.\n",
    ValueCompletion::kNone,
};
