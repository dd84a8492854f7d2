#pragma once
// Writing images through OpenCV's codecs, in the format named by the file's extension, with every
// way the codecs can refuse an image told in the tool's own words before any work is done, where
// it can be.
#include <opencv2/core.hpp>
#include <optional>
#include <string>

class AtomicFileSet;

// The extension of sPath with its dot, lower case ("" when it has none).
std::string ImageExtension(const std::string& sPath);

// What the images a command writes hold: decoded layers are 8-bit grey, the composite is 8-bit
// colour.
enum class ImageKind { kGrey, kColour };

// Why images of this kind cannot be written as sPath (the file is not named): it has no extension,
// no codec writes its extension, or its format cannot hold such an image (.exr, or colour as .pgm).
// Nothing when they can. The codec itself is asked, with an image of two by two dots, except for
// the formats the tool writes row by row itself. Throws CodecsUnavailable when the codecs are
// needed and cannot be loaded.
std::optional<std::string> ImageFormatProblem(const std::string& sPath, ImageKind kind);

// Why this very image cannot be written as sPath although its kind can (the file is not named): a
// .pbm holds black and white only, and writing other values would change them silently. Nothing
// when it can.
std::optional<std::string> ImageContentProblem(const std::string& sPath, const cv::Mat& image);

// Encodes the image in the format of sPath's extension and writes it, replacing an existing file
// only once the whole image is written; with pSet the file joins the set and is moved in when the
// set commits. False when the codec cannot encode this image (it prints nothing); throws
// CFileException when the file cannot be written, CodecsUnavailable when the codecs cannot be
// loaded.
bool WriteImage(const std::string& sPath, const cv::Mat& image, AtomicFileSet* pSet = nullptr);
