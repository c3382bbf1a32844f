#include "engine/files.h"

#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace zorl::files {

namespace {
std::mutex source_mutex;
std::shared_ptr<source> installed_source;

std::shared_ptr<source> current_source()
{
    std::lock_guard lock(source_mutex);
    return installed_source;
}

bool is_regular_file(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
} // namespace

void set_source(std::shared_ptr<source> installed)
{
    std::lock_guard lock(source_mutex);
    installed_source = std::move(installed);
}

std::optional<std::string> read(const std::string& path)
{
    if (auto src = current_source())
        return src->read(path);
    return read_from_disk(path);
}

bool exists(const std::string& path)
{
    if (auto src = current_source())
        return src->exists(path);
    return is_regular_file(path);
}

std::optional<std::string> read_from_disk(const std::string& path)
{
    // A directory opens with fopen on Linux and then fails to read; a FIFO blocks
    // open() until a writer comes. Both are refused up front, and again on the opened
    // descriptor (non-blocking, so a FIFO swapped in meanwhile cannot hang it).
    if (!is_regular_file(path))
        return std::nullopt;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return std::nullopt;
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(descriptor);
        return std::nullopt;
    }
    std::FILE* file = ::fdopen(descriptor, "rb");
    if (!file) {
        ::close(descriptor);
        return std::nullopt;
    }
    // Read straight into a string of the file's size; a file that grows meanwhile is read
    // on to its end.
    std::string bytes;
    struct stat info {};
    if (::fstat(::fileno(file), &info) == 0 && info.st_size > 0)
        bytes.resize(static_cast<size_t>(info.st_size));
    size_t have = std::fread(bytes.data(), 1, bytes.size(), file);
    bytes.resize(have);
    char chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return std::nullopt;
    return bytes;
}

} // namespace zorl::files
