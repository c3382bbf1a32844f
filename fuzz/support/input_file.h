// For readers that take a path: the fuzzer's input written as a file, in one folder
// per process below $TMPDIR (else /tmp), made on first use and removed at exit.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

inline const std::filesystem::path& input_folder();

inline void remove_input_folder()
{
    std::error_code ignored;
    std::filesystem::remove_all(input_folder(), ignored);
}

inline const std::filesystem::path& input_folder()
{
    static const std::filesystem::path folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vessarine-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return std::filesystem::path(pattern);
    }();
    // Registered once the path is made, so that it runs before the path is destroyed.
    static const int removed_at_exit = std::atexit(remove_input_folder);
    (void)removed_at_exit;
    return folder;
}

// Writes the bytes to <folder>/<name> (parents made) and returns the path.
inline std::filesystem::path write_input(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path path = input_folder() / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    if (!out)
        std::abort();
    return path;
}

} // namespace fuzz
