#include "tests/support/WorkingFolder.h"

#include <system_error>

WorkingFolder::WorkingFolder() {
    std::filesystem::current_path(m_dir.Path());
}

WorkingFolder::~WorkingFolder() {
    // Leave the folder before the scratch folder member removes it.
    std::error_code ignored;
    std::filesystem::current_path(m_previous, ignored);
}
