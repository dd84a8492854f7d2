#pragma once
// A scratch folder for tests that write files.
#include <filesystem>
#include <string>

// A fresh folder under the test temp directory, removed with everything in it on destruction.
class ScratchDir {
public:
    // The folder is named sPrefix followed by a dash and six random characters.
    explicit ScratchDir(const std::string& sPrefix = "tintarium-test");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};
