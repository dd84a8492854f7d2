#pragma once
// Writing images through OpenCV's codecs, in the format named by the file's extension.
#include <opencv2/core.hpp>
#include <string>

class AtomicFileSet;

// The extension of sPath with its dot, lower case ("" when it has none).
std::string ImageExtension(const std::string& sPath);

// Whether the codecs can write images named like sPath.
bool CanWriteImage(const std::string& sPath);

// Encodes the image in the format of sPath's extension and writes it, replacing an existing file
// only once the whole image is written; with pSet the file joins the set and is moved in when the
// set commits. False when the codec cannot encode this image; throws CFileException when the
// file cannot be written and cv::Exception from the codec.
bool WriteImage(const std::string& sPath, const cv::Mat& image, AtomicFileSet* pSet = nullptr);
