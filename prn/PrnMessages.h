#pragma once
// The texts the reader and the writer show the user; every refusal has exactly one of these.
namespace PrnMessage {

inline constexpr const char* kEmptyPath = "文件名称为空";
inline constexpr const char* kFileNotFound = "没找到对应的文件!";
// A folder, FIFO, device or anything else that is not a regular file (or a link to one).
inline constexpr const char* kNotRegularFile = "所选路径不是普通文件";
inline constexpr const char* kLayerCountMismatch = "通道数量与图层数量不相等";
inline constexpr const char* kNoLayers = "图层数量为0";

// A file shorter than its header, or than the raster its header declares.
inline constexpr const char* kFileTooShort = "文件长度不足，数据不完整";
// A file of 4 GiB or more, to read or to write.
inline constexpr const char* kFileTooLarge = "文件过大，不能超过4GB";
// Layer dimensions beyond a signed 32-bit count, or layers whose memory cannot be had.
inline constexpr const char* kLayersTooLarge = "图像尺寸过大，无法创建图层";
// A header that declares far more dots than its raster bytes could carry.
inline constexpr const char* kHeaderImplausible = "文件头声明的图像尺寸与文件数据不符";
// Writer refusals.
inline constexpr const char* kBadColorBit = "每点位数只能是1、2、4或8";
inline constexpr const char* kTooManyLayers = "图层数量不能超过8";
inline constexpr const char* kBadLayer = "图层必须是8位单通道图像，且不小于图像尺寸";

} // namespace PrnMessage
