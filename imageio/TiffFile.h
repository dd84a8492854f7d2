#pragma once
// A TIFF opened for reading with plain reads: libtiff maps a file it opens for reading unless
// told not to, and a mapped file that shrinks while it is read kills the process with SIGBUS
// instead of giving a read error. libtiff's errors and warnings about this file are counted for
// the caller instead of printed: the tool says what is wrong in its own words.
#include <cstdarg>
#include <cstdint>
#include <string>
#include <tiffio.h>

class TiffFile {
public:
    // Opens sPath; Get() is null when libtiff cannot read it. Each allocation libtiff makes for
    // the file is refused beyond nMaxAllocation bytes (0: no limit).
    TiffFile(const std::string& sPath, std::uint64_t nMaxAllocation);
    ~TiffFile();
    TiffFile(const TiffFile&) = delete;
    TiffFile& operator=(const TiffFile&) = delete;

    TIFF* Get() const { return m_pTiff; }
    // The warnings libtiff gave about the file so far: a decoder warns when it had to drop or
    // guess data. (The one warning that loses nothing, that LZW codes are in the old bit order,
    // is not counted.)
    unsigned Warnings() const { return m_nWarnings; }

private:
    static int OnError(TIFF*, void* pUser, const char*, const char*, va_list);
    static int OnWarning(TIFF*, void* pUser, const char*, const char*, va_list);

    TIFF* m_pTiff = nullptr;
    unsigned m_nWarnings = 0;
};
