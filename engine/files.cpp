#include "engine/files.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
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

std::error_code last_error() { return {errno, std::generic_category()}; }

// Six letters or digits that differ from call to call and from process to process.
// Uniqueness itself comes from O_EXCL: a name that is taken is drawn again.
std::string six_characters()
{
    static std::atomic<std::uint64_t> calls{0};
    std::uint64_t x = (calls.fetch_add(1) * 0x9e3779b97f4a7c15ull) ^ (std::uint64_t(::getpid()) << 32) ^
        std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    // splitmix64's finaliser spreads every input bit over the name.
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    x ^= x >> 31;
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name(6, 'X');
    for (char& c : name) {
        c = alphabet[x % 62];
        x /= 62;
    }
    return name;
}

bool write_all(int descriptor, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(std::size_t(written));
    }
    return true;
}

// Flushes the folder that holds path, so that a rename in it survives a power cut.
void flush_folder_of(const std::string& path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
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

replace_result replace_file(const std::string& path, std::string_view bytes, file_access access)
{
    replace_result result;
    const auto fail = [&](replace_result::step step, std::error_code error) {
        result.failed = step;
        result.error = error;
        return result;
    };

    // The replaced file's bits, read before anything changes; a link is followed.
    mode_t kept_mode = 0;
    struct stat old {};
    const bool keep = access == file_access::kept && ::stat(path.c_str(), &old) == 0;
    if (keep)
        kept_mode = old.st_mode & 07777;

    // 0666 lets the umask narrow a usual file; an owner-only file is never wider
    // than 0600, not even between its creation and the fchmod below.
    const mode_t creation_mode = access == file_access::owner_only ? 0600 : 0666;
    int descriptor = -1;
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        result.temporary = path + ".tmp." + six_characters();
        descriptor =
            ::open(result.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, creation_mode);
        if (descriptor < 0 && errno != EEXIST)
            break;
    }
    if (descriptor < 0) {
        const std::error_code error = last_error();
        result.temporary = path + ".tmp.XXXXXX";
        return fail(replace_result::step::writing, error);
    }

    bool written = true;
    if (access == file_access::owner_only)
        written = ::fchmod(descriptor, 0600) == 0; // the umask may have narrowed it further
    else if (keep)
        written = ::fchmod(descriptor, kept_mode) == 0;
    written = written && write_all(descriptor, bytes) && ::fsync(descriptor) == 0;
    std::error_code error = written ? std::error_code() : last_error();
    if (::close(descriptor) != 0 && written) {
        written = false;
        error = last_error();
    }
    if (!written) {
        ::unlink(result.temporary.c_str());
        return fail(replace_result::step::writing, error);
    }
    if (::rename(result.temporary.c_str(), path.c_str()) != 0) {
        error = last_error();
        ::unlink(result.temporary.c_str());
        return fail(replace_result::step::replacing, error);
    }
    flush_folder_of(path);
    return result;
}

} // namespace zorl::files
