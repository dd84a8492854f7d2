#pragma once
// A file's whole content, for tests that compare what a program wrote or set a file up.
#include <filesystem>
#include <string>

// Every byte of the file, or an empty string when it cannot be read.
std::string FileBytes(const std::filesystem::path& path);
// Makes the file hold exactly these bytes.
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);
