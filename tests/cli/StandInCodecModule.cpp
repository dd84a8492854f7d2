// A stand-in for the image codecs module that answers as a faulty module might, as the variable
// TINTARIUM_STAND_IN_CODECS says: "no-result" reports success without encoded bytes or a decoded
// image, "unknown-status" answers a status the interface does not define. Writers are always
// reported present, so that the faulty answers come from encoding and decoding.
#include "imageio/codecs/CodecEntryPoints.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kUndefinedStatus = 99;

bool Behaves(const char* pszBehaviour) {
    const char* pszSet = std::getenv("TINTARIUM_STAND_IN_CODECS");
    return pszSet && std::strcmp(pszSet, pszBehaviour) == 0;
}

} // namespace

int tintarium_codec_interface_version() {
    return kCodecInterfaceVersion;
}

int tintarium_codec_has_writer(const char*) {
    return kCodecOk;
}

int tintarium_codec_encode(const char*, const cv::Mat*, std::vector<unsigned char>* pEncoded) {
    pEncoded->clear();
    return Behaves("unknown-status") ? kUndefinedStatus : kCodecOk;
}

int tintarium_codec_decode_colour(const unsigned char*, std::size_t, cv::Mat* pImage) {
    pImage->release();
    return Behaves("unknown-status") ? kUndefinedStatus : kCodecOk;
}
