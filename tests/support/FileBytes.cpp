/*
 * Copies a file's stream buffer into a string, and writes a string back, both in binary mode so no
 * bytes are translated.
 */
#include "tests/support/FileBytes.h"

#include <fstream>
#include <sstream>

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
