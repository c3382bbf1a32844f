// Where tests find things: the source tree, the build tree, the staged data beside
// the executable, the shared fixtures, and the test-output folder for pictures.
#pragma once

#include <filesystem>
#include <string>

namespace zorl::test {

std::filesystem::path source_dir();
std::filesystem::path binary_dir();
// The repo's data/ folder (shader/, assets/, levels/).
std::filesystem::path data_dir();
// ../shared/fixtures beside the repo (public sample files such as glTF models).
std::filesystem::path shared_fixtures_dir();
// <build>/test-output, created on first use.
std::filesystem::path output_dir();

// A fresh temporary folder, removed with the object.
class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // Writes bytes to a file under the folder (parents made) and returns its path.
    std::filesystem::path write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

} // namespace zorl::test
