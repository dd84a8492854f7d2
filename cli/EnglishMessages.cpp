/*
 * Each text the reader or the writer shows is looked up in one fixed table and printed as that
 * row's English text. Rows match on the characters of the text, not on its address. A text no row
 * holds becomes the general refusal.
 */
#include "cli/EnglishMessages.h"

#include "imageio/RefusalTexts.h"
#include "prn/PrnMessages.h"

#include <algorithm>
#include <iterator>

namespace {

struct EnglishText {
    const char* pShown;   // the text as the reader or the writer shows it
    const char* pEnglish; // what the tool prints instead
};

// One row for every refusal of the reader and the writer.
const EnglishText kEnglishTexts[] = {
    {PrnMessage::kEmptyPath, "the file name is empty"},
    {PrnMessage::kFileNotFound, "cannot open the file"},
    {PrnMessage::kNotRegularFile, RefusalText::kNotRegularFile},
    {PrnMessage::kLayerCountMismatch, "the number of layers given differs from the layer count"},
    {PrnMessage::kNoLayers, "there are no layers to write"},
    {PrnMessage::kFileTooShort,
     "the file is shorter than its header, or than the raster its header declares"},
    {PrnMessage::kFileTooLarge, "a .prn file must be smaller than 4 GiB"},
    {PrnMessage::kLayersTooLarge,
     "the layers are too large to make: a side beyond 2147483647 dots, or not memory enough"},
    {PrnMessage::kHeaderImplausible,
     "the header declares far more dots than the file's raster can carry"},
    {PrnMessage::kBadColorBit, "bits per dot must be 1, 2, 4 or 8"},
    {PrnMessage::kTooManyLayers, "a .prn file holds at most 8 layers"},
    {PrnMessage::kBadLayer,
     "every layer must be an 8-bit single-channel image at least as large as the file's dots"},
};

} // namespace

std::string EnglishMessage(const std::string& sShown) {
    // std::string == const char* compares characters, so a shown text built as a copy still finds
    // its row; the search is linear over a dozen rows, and the first equal row wins.
    auto it = std::find_if(std::begin(kEnglishTexts), std::end(kEnglishTexts),
                           [&](const EnglishText& t) { return sShown == t.pShown; });
    if (it != std::end(kEnglishTexts)) return it->pEnglish;
    // Any unmatched text, including an empty one, falls here instead of being echoed.
    return "the file was refused";
}

// Goes through the table like any other shown text, so the not-found wording lives in a single
// row.
std::string EnglishFileNotFound() {
    return EnglishMessage(PrnMessage::kFileNotFound);
}
