#pragma once
// The image codecs of the tool (every format but the ones it writes itself row by row). They live
// in a module of their own that is loaded the first time a command needs them: linked in, their
// shared libraries would cost every start of the tool tens of milliseconds and megabytes, even
// `--version`. A process that links the module's entry points in (the tests and benchmarks, which
// run the commands in their own process) uses those instead.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <opencv2/core.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The codecs are needed and the module cannot be loaded; the text says what needed them and why
// the module could not be had.
class CodecsUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The module answered in a way it must not: a status it does not define, or success without a
// result. The text names the format concerned and what the module did.
class CodecsFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ImageCodecs {
public:
    // The codecs, loaded on the first call; sPurpose says what needs them ("the .bmp format") for
    // the message of CodecsUnavailable, thrown when they cannot be loaded (then and later).
    static const ImageCodecs& Get(const std::string& sPurpose);

    // Whether a codec writes the extension sExt (".bmp"). Throws CodecsFailed.
    bool HasWriter(const std::string& sExt) const;
    // Encodes the image in the format of sExt; false when the codec refuses it or throws. Throws
    // std::bad_alloc when memory runs out, CodecsFailed when the module gives an unknown status
    // or no bytes for an image it says it encoded.
    bool Encode(const std::string& sExt, const cv::Mat& image,
                std::vector<unsigned char>& encoded) const;
    // The image file whose bytes are given, as 8-bit BGR; empty with the reason in sProblem when
    // no codec decodes it (or the module fails). Throws std::bad_alloc when memory runs out.
    cv::Mat DecodeColour(const std::vector<unsigned char>& bytes, std::string& sProblem) const;

    // The most bytes DecodeColour takes: the codecs hold them as one row of a matrix.
    static constexpr std::uint64_t kMaxDecodeBytes = 0x7FFFFFFF;

private:
    ImageCodecs() = default;
    // The module's file name, and the folders it is looked for in, in order, for the program at
    // exe: the program's own folder (the build tree) and the library folder of the installation.
    static const char* ModuleName();
    static std::vector<std::filesystem::path> ModuleFolders(const std::filesystem::path& exe);
    // The entry points linked into the process, or else those of the module; nothing with the
    // reason in sReason when neither can be had.
    static std::optional<ImageCodecs> Load(std::string& sReason);
    static std::optional<ImageCodecs> LoadModule(const std::filesystem::path& module,
                                                 std::string& sReason);

    int (*m_pfnHasWriter)(const char*) = nullptr;
    int (*m_pfnEncode)(const char*, const cv::Mat*, std::vector<unsigned char>*) = nullptr;
    int (*m_pfnDecodeColour)(const unsigned char*, std::size_t, cv::Mat*) = nullptr;
};
