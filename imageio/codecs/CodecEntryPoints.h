#pragma once
// The entry points of the image codecs module: OpenCV's image codecs behind a small C interface,
// so that the tool loads their hundred-odd shared libraries only when a command reads or writes a
// format of theirs. Both sides are built together and link the same OpenCV core, so cv::Mat and
// std::vector cross the boundary; exceptions never do: every entry point catches them and reports
// a status instead.
#include <cstddef>
#include <opencv2/core.hpp>
#include <vector>

// The interface these declarations describe; a module answering another number is refused.
constexpr int kCodecInterfaceVersion = 2;

// What an entry point reports.
enum CodecStatus : int {
    kCodecOk = 0,
    kCodecRefused = 1,     // the codec declined: no such format, or it cannot take this image
    kCodecOutOfMemory = 2, // an allocation failed (std::bad_alloc)
    kCodecNoMemory = 3,    // the codecs themselves reported running out of memory
    kCodecFailed = 4,      // the codecs threw for another reason (damaged or oversized image)
};

#define TINTARIUM_CODEC_API extern "C" __attribute__((visibility("default")))

// kCodecInterfaceVersion as the module was built.
TINTARIUM_CODEC_API int tintarium_codec_interface_version();
// kCodecOk when a writer exists for the extension pszExt (".bmp"), kCodecRefused when none does.
TINTARIUM_CODEC_API int tintarium_codec_has_writer(const char* pszExt);
// Encodes the image in the format of pszExt into *pEncoded.
TINTARIUM_CODEC_API int tintarium_codec_encode(const char* pszExt, const cv::Mat* pImage,
                                               std::vector<unsigned char>* pEncoded);
// Decodes the image file whose nBytes bytes are at pBytes as 8-bit BGR into *pImage; kCodecRefused
// when no codec can read it. The caller reads the file itself: a codec that opened it could map
// it, and a mapped file that shrinks while it is decoded kills the process with SIGBUS.
TINTARIUM_CODEC_API int tintarium_codec_decode_colour(const unsigned char* pBytes,
                                                      std::size_t nBytes, cv::Mat* pImage);
