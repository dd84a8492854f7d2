/*
 * Finds the image encoders and decoders, either linked into the process or in a shared module
 * loaded at run time, and wraps their three C entry points with status checks. Get loads once per
 * process and keeps either the result or the reason for failure, so every later call returns the
 * same instance or throws with that reason. Load prefers the weakly linked symbols; otherwise it
 * looks for the module in the program's folder and in one relative to it, and LoadModule then
 * resolves each symbol and checks the interface version. HasWriter, Encode and DecodeColour turn
 * the module's status codes into results, exceptions or problem texts.
 */
#include "imageio/ImageCodecs.h"

#include "imageio/codecs/CodecEntryPoints.h"

#include <dlfcn.h>
#include <new>
#include <system_error>

// A process that links the entry points in has them; elsewhere these stay null.
#pragma weak tintarium_codec_has_writer
#pragma weak tintarium_codec_encode
#pragma weak tintarium_codec_decode_colour

#ifndef TINTARIUM_CODEC_MODULE
#define TINTARIUM_CODEC_MODULE "tintarium-codecs.so"
#endif
// The module's folder in an installation, relative to the program's.
#ifndef TINTARIUM_CODEC_FOLDER_FROM_PROGRAM
#define TINTARIUM_CODEC_FOLDER_FROM_PROGRAM "../lib/tintarium"
#endif

namespace {

// The symbol of the loaded module, or null with the reason in sReason.
template <typename Function>
Function* Resolve(void* pModule, const char* pszName, const std::filesystem::path& module,
                  std::string& sReason) {
    auto* pFunction = reinterpret_cast<Function*>(::dlsym(pModule, pszName));
    // Only the first missing symbol's reason is kept, so the message names the earliest symbol
    // looked up.
    if (!pFunction && sReason.empty())
        sReason =
            module.string() + " is not the module this program needs (it lacks " + pszName + ")";
    return pFunction;
}

// A status the interface does not define: the module is not what this program expects.
std::string UnknownStatusText(int nStatus) {
    return "the codecs module failed (status " + std::to_string(nStatus) + ")";
}

} // namespace

const char* ImageCodecs::ModuleName() {
    return TINTARIUM_CODEC_MODULE;
}

std::vector<std::filesystem::path> ImageCodecs::ModuleFolders(const std::filesystem::path& exe) {
    const std::filesystem::path folder = exe.parent_path();
    // The program's own folder comes first, then the relative install folder, normalised lexically
    // without touching the disk.
    return {folder, (folder / TINTARIUM_CODEC_FOLDER_FROM_PROGRAM).lexically_normal()};
}

std::optional<ImageCodecs> ImageCodecs::LoadModule(const std::filesystem::path& module,
                                                   std::string& sReason) {
    // Local: the module's symbols serve this program only. Lazy, as a linked library binds: binding
    // every function of its hundred-odd libraries now would take a fifth longer. Never closed:
    // what it loads stays in use (codec registries, thread pools) until the process ends.
    void* pModule = ::dlopen(module.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!pModule) {
        const char* pszError = ::dlerror();
        // The dlerror text is used when there is one; otherwise a generic message names the
        // module.
        sReason = pszError ? pszError : module.string() + ": cannot be loaded";
        return std::nullopt;
    }
    auto* pfnVersion =
        Resolve<int()>(pModule, "tintarium_codec_interface_version", module, sReason);
    ImageCodecs codecs;
    codecs.m_pfnHasWriter =
        Resolve<int(const char*)>(pModule, "tintarium_codec_has_writer", module, sReason);
    codecs.m_pfnEncode = Resolve<int(const char*, const cv::Mat*, std::vector<unsigned char>*)>(
        pModule, "tintarium_codec_encode", module, sReason);
    codecs.m_pfnDecodeColour = Resolve<int(const unsigned char*, std::size_t, cv::Mat*)>(
        pModule, "tintarium_codec_decode_colour", module, sReason);
    // Any unresolved symbol has set sReason by now, so a single check covers all four lookups.
    if (!sReason.empty()) return std::nullopt;
    // A module built for another interface version is refused even when every symbol resolves.
    if (const int nVersion = pfnVersion(); nVersion != kCodecInterfaceVersion) {
        sReason = module.string() + " is of another version of this program (interface " +
                  std::to_string(nVersion) + ", this program needs " +
                  std::to_string(kCodecInterfaceVersion) + ")";
        return std::nullopt;
    }
    return codecs;
}

std::optional<ImageCodecs> ImageCodecs::Load(std::string& sReason) {
    // A non-null encode symbol is taken to mean the entry points are linked in, and no module is
    // looked for.
    if (tintarium_codec_encode) {
        ImageCodecs linked;
        linked.m_pfnHasWriter = tintarium_codec_has_writer;
        linked.m_pfnEncode = tintarium_codec_encode;
        linked.m_pfnDecodeColour = tintarium_codec_decode_colour;
        return linked;
    }
    std::error_code error;
    // On Linux, /proc/self/exe links to the running executable; its target gives the folder the
    // search starts from.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        sReason =
            "the program cannot find its own folder (/proc/self/exe: " + error.message() + ")";
        return std::nullopt;
    }
    const std::vector<std::filesystem::path> folders = ModuleFolders(exe);
    for (const std::filesystem::path& folder : folders) {
        const std::filesystem::path module = folder / ModuleName();
        // The first folder that holds the file decides: a module there that fails to load is
        // reported, not passed over for the next folder. An error from exists counts as the file
        // being absent.
        if (std::filesystem::exists(module, error)) return LoadModule(module, sReason);
    }
    sReason = ModuleName();
    // Reached only when neither folder holds the module; ModuleFolders always returns two entries,
    // so both indexes exist.
    sReason += " is in neither " + folders[0].string() + " nor " + folders[1].string();
    return std::nullopt;
}

const ImageCodecs& ImageCodecs::Get(const std::string& sPurpose) {
    static std::string sReason;
    // Both statics are initialised once, on the first Get and safely across threads, so a failed
    // load is not retried and its reason is kept for every later throw.
    static const std::optional<ImageCodecs> codecs = Load(sReason);
    if (!codecs)
        throw CodecsUnavailable(
            sPurpose + " needs the image codecs module, which cannot be loaded: " + sReason);
    return *codecs;
}

bool ImageCodecs::HasWriter(const std::string& sExt) const {
    const int nStatus = m_pfnHasWriter(sExt.c_str());
    // Only ok and refused have meaning here; any other status means the module does not follow the
    // interface.
    if (nStatus != kCodecOk && nStatus != kCodecRefused)
        throw CodecsFailed("the " + sExt + " format: " + UnknownStatusText(nStatus));
    return nStatus == kCodecOk;
}

bool ImageCodecs::Encode(const std::string& sExt, const cv::Mat& image,
                         std::vector<unsigned char>& encoded) const {
    encoded.clear();
    const int nStatus = m_pfnEncode(sExt.c_str(), &image, &encoded);
    switch (nStatus) {
    case kCodecOk:
        // A success with no bytes is treated as a module fault, not as an empty file.
        if (encoded.empty())
            throw CodecsFailed("the " + sExt +
                               " format: the codecs module reported the image encoded but gave no "
                               "bytes for it");
        return true;
    // kCodecOutOfMemory becomes bad_alloc, while kCodecNoMemory joins refused and failed as a
    // plain false.
    case kCodecOutOfMemory:
        throw std::bad_alloc();
    case kCodecRefused:
    case kCodecNoMemory:
    case kCodecFailed:
        return false;
    default:
        throw CodecsFailed("the " + sExt + " format: " + UnknownStatusText(nStatus));
    }
}

cv::Mat ImageCodecs::DecodeColour(const std::vector<unsigned char>& bytes,
                                  std::string& sProblem) const {
    cv::Mat image;
    const int nStatus = m_pfnDecodeColour(bytes.data(), bytes.size(), &image);
    switch (nStatus) {
    case kCodecOk:
        // A success with an empty image falls through to the shared empty return, with a problem
        // text set.
        if (!image.empty()) return image;
        sProblem = "the codecs module reported the image decoded but gave no image";
        break;
    case kCodecOutOfMemory:
        throw std::bad_alloc();
    case kCodecRefused:
        sProblem = "not an image the codecs can read";
        break;
    case kCodecNoMemory:
        sProblem = "out of memory while decoding the image";
        break;
    case kCodecFailed:
        sProblem = "the image codecs cannot decode this image (damaged, or larger than they allow)";
        break;
    default:
        sProblem = UnknownStatusText(nStatus);
        break;
    }
    // Every failure path reaches this point with sProblem set and returns an empty Mat.
    return {};
}
