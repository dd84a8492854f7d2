#pragma once
// A scratch folder that is also the process's working folder.
#include "tests/support/ScratchDir.h"

#include <filesystem>
#include <string>

// A fresh folder that is the process's working folder while this object lives; the previous
// working folder is back and the folder removed afterwards.
class WorkingFolder {
public:
    WorkingFolder();
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;
    std::string File(const std::string& name) const { return m_dir.File(name); }

private:
    ScratchDir m_dir{"tintarium-app"};
    std::filesystem::path m_previous = std::filesystem::current_path();
};
