#include "imageio/TiffPages.h"

#include "platform/Counted.h"

#include <vector>

namespace {

// Whether the current directory is a preview or mask of another image.
bool IsCompanionImage(TIFF* t) {
    std::uint32_t nType = 0;
    TIFFGetFieldDefaulted(t, TIFFTAG_SUBFILETYPE, &nType);
    return (nType & (FILETYPE_REDUCEDIMAGE | FILETYPE_MASK)) != 0;
}

// The directories that are pages, of nDirectories. One that cannot be read counts as a page: what
// it holds is unknown, so it is not passed over silently.
std::vector<tdir_t> PageDirectories(TIFF* t, tdir_t nDirectories) {
    if (nDirectories <= 1) return {0};
    std::vector<tdir_t> pages;
    for (tdir_t d = 0; d < nDirectories; ++d)
        if (!TIFFSetDirectory(t, d) || !IsCompanionImage(t)) pages.push_back(d);
    if (pages.empty()) pages.push_back(0);
    return pages;
}

} // namespace

std::optional<std::string> ChoosePage(TIFF* t, std::uint32_t nPage) {
    const tdir_t nDirectories = TIFFNumberOfDirectories(t);
    const std::vector<tdir_t> pages = PageDirectories(t, nDirectories);
    const std::string sRange = pages.size() == 1 ? "1" : "1 to " + std::to_string(pages.size());
    if (nPage == 0 && pages.size() > 1)
        return "the file holds " + Counted(pages.size(), "page") +
               "; choose the one to import with --page N (" + sRange + ")";
    if (nPage > pages.size())
        return "--page " + std::to_string(nPage) + ": the file holds " +
               Counted(pages.size(), "page") + " (" + sRange + ")";
    const tdir_t nDirectory = pages[nPage == 0 ? 0 : nPage - 1];
    // Looking for the pages left the last directory current.
    if (nDirectories > 1 && !TIFFSetDirectory(t, nDirectory))
        return "page " + std::to_string(nPage == 0 ? 1 : nPage) + " cannot be read";
    return std::nullopt;
}
