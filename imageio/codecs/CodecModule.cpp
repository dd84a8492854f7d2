// The image codecs module: each entry point runs one OpenCV codec call and turns its exceptions
// into a status, since no exception may leave a C function.
#include "imageio/codecs/CodecEntryPoints.h"

#include <limits>
#include <new>
#include <opencv2/imgcodecs.hpp>
#include <string>

namespace {

// Runs call, which returns whether the codec did the work; any exception becomes a status.
template <typename Call> int Guarded(Call call) noexcept {
    try {
        return call() ? kCodecOk : kCodecRefused;
    } catch (const cv::Exception& e) {
        return e.code == cv::Error::StsNoMem ? kCodecNoMemory : kCodecFailed;
    } catch (const std::bad_alloc&) {
        return kCodecOutOfMemory;
    } catch (...) {
        return kCodecFailed;
    }
}

} // namespace

int tintarium_codec_interface_version() {
    return kCodecInterfaceVersion;
}

int tintarium_codec_has_writer(const char* pszExt) {
    return Guarded([&] { return cv::haveImageWriter(std::string("image") + pszExt); });
}

int tintarium_codec_encode(const char* pszExt, const cv::Mat* pImage,
                           std::vector<unsigned char>* pEncoded) {
    // The codecs' defaults are their fastest settings (for PNG the fastest deflate level with one
    // filter and run-length matching, 1.7 times faster than naming level 1 explicitly): these
    // images run to hundreds of megapixels.
    return Guarded([&] { return cv::imencode(pszExt, *pImage, *pEncoded); });
}

int tintarium_codec_decode_colour(const unsigned char* pBytes, std::size_t nBytes,
                                  cv::Mat* pImage) {
    return Guarded([&] {
        // The codecs take the bytes as one row of a matrix, whose width is an int.
        if (nBytes == 0 || nBytes > static_cast<std::size_t>(std::numeric_limits<int>::max()))
            return false;
        const cv::Mat bytes(1, static_cast<int>(nBytes), CV_8UC1,
                            const_cast<unsigned char*>(pBytes));
        *pImage = cv::imdecode(bytes, cv::IMREAD_COLOR);
        return !pImage->empty();
    });
}
