/*
 * Answers where the tests' folders are, from directories fixed at build time, and gives a test its
 * own scratch folder that lasts as long as its temp_dir object.
 */
#include "tests/support/paths.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

namespace zorl::test {

std::filesystem::path source_dir() { return ZORL_SOURCE_DIR; }
std::filesystem::path binary_dir() { return ZORL_BINARY_DIR; }
std::filesystem::path data_dir() { return source_dir() / "data"; }
std::filesystem::path shared_fixtures_dir()
{
    // Beside the checkout; a worktree one level further down (wt/<name>) looks one level up.
    const auto beside = source_dir().parent_path() / "shared" / "fixtures";
    const auto above = source_dir().parent_path().parent_path() / "shared" / "fixtures";
    // The nearer folder wins when it exists, and also when neither does, so a failure over absent
    // fixtures names the usual place.
    return std::filesystem::exists(beside) || !std::filesystem::exists(above) ? beside : above;
}

std::filesystem::path output_dir()
{
    std::filesystem::path dir = ZORL_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(dir);
    return dir;
}

temp_dir::temp_dir()
{
    std::random_device seed;
    std::mt19937_64 random(seed());
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("zorl-test-" + std::to_string(random()));
        // False means a folder of that name already exists, so another run's folder is not
        // adopted; other failures throw at once instead of using up the tries.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("temp_dir: could not make a temporary folder");
}

temp_dir::~temp_dir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path temp_dir::write(const std::string& name, const std::string& bytes) const
{
    const auto file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return file;
}

} // namespace zorl::test
