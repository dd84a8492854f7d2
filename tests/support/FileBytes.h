#pragma once
// A file's whole content, for tests that compare what a program wrote.
#include <filesystem>
#include <string>

// Every byte of the file, or an empty string when it cannot be read.
std::string FileBytes(const std::filesystem::path& path);
