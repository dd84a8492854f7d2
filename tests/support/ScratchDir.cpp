/*
 * mkdtemp replaces the six X's in the pattern in place and creates the folder, whose path is kept;
 * the destructor deletes the whole tree and ignores any error.
 */
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>

ScratchDir::ScratchDir(const std::string& sPrefix) {
    std::string pattern =
        (std::filesystem::path(::testing::TempDir()) / (sPrefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a scratch folder");
    m_path = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}
