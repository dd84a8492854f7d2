#include "imageio/TiffFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

TiffFile::TiffFile(const std::string& sPath, std::uint64_t nMaxAllocation) {
    // Messages libtiff gives before it has a handle for the file go nowhere either.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    const std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(
        TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    if (!options) return;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnWarning, this);
    if (nMaxAllocation > 0)
        TIFFOpenOptionsSetMaxSingleMemAlloc(
            options.get(), static_cast<tmsize_t>(std::min<std::uint64_t>(
                               nMaxAllocation, std::numeric_limits<tmsize_t>::max())));
    // "m": read, never map; "c": keep the strips as stored (libtiff would otherwise cut a single
    // uncompressed strip into strips of its own making).
    m_pTiff = TIFFOpenExt(sPath.c_str(), "rmc", options.get());
}

TiffFile::~TiffFile() {
    if (m_pTiff) TIFFClose(m_pTiff);
}

int TiffFile::OnError(TIFF*, void*, const char*, const char*, va_list) {
    return 1; // handled: the call that failed reports it
}

int TiffFile::OnWarning(TIFF*, void* pUser, const char*, const char* pszFormat, va_list) {
    // Old-style LZW (codes in the other bit order) decodes whole: no data is lost.
    if (!pszFormat || !std::strstr(pszFormat, "Old-style LZW"))
        ++static_cast<TiffFile*>(pUser)->m_nWarnings;
    return 1;
}
