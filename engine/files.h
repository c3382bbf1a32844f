// The file layer: the one door through which the engine and the game read data
// files, and the one way they replace a file on the disk. By default it reads the
// disk; the game may install a source that answers instead (its asset bundles do).
// No caching, no path rewriting.
//
// Threads: any thread may read. The mutex guards only the installed pointer; a
// read runs outside it on its own reference, so a source replaced mid-read stays
// alive until that read ends. A source must therefore take concurrent calls.
// replace_file takes no lock: two writers of one path each write a temporary file
// of their own, and the later rename wins whole.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace zorl::files {

class source {
public:
    virtual ~source() = default;
    // The whole file, or an empty optional when the source has no such file.
    virtual std::optional<std::string> read(const std::string& path) = 0;
    virtual bool exists(const std::string& path) = 0;
};

// Installs a source (null uninstalls). The previous one is released under the lock.
void set_source(std::shared_ptr<source> installed);

// With a source: exactly its answer (an empty answer is final). Without: the disk.
std::optional<std::string> read(const std::string& path);

// With a source: its answer. Without: true only for a regular file (links followed).
bool exists(const std::string& path);

// Every byte of the file; engaged and empty for an empty file; empty optional when
// it cannot be opened or is not a regular file.
std::optional<std::string> read_from_disk(const std::string& path);

// Who may read a file that replace_file writes.
enum class file_access {
    usual,      // what a new file gets: 0666 less the process's umask
    kept,       // the replaced file's permission bits; usual when there was none
    owner_only, // 0600 exactly, whatever the umask or the replaced file allowed
};

// What became of a replace_file: done, or the step that failed and the system's
// reason. After a failure the old file is as it was and the temporary file is gone.
struct replace_result {
    enum class step {
        done,
        writing,  // the temporary file could not be made, written or flushed
        replacing // the rename over the path failed
    };
    step failed = step::done;
    // The temporary file's path; its pattern, path + ".tmp.XXXXXX", when none was made.
    std::string temporary;
    std::error_code error;
    explicit operator bool() const { return failed == step::done; }
};

// Replaces the file at path by exactly these bytes, so that a crash or a power cut
// leaves the old file or the new one and never a torn one: a temporary file of a
// unique name in the same folder (path + ".tmp." and six letters or digits, made
// afresh, never through a link), written whole and flushed to the disk, renamed
// over the path, then the folder flushed so that the rename lasts too. The folder
// must exist. A failed flush of the folder is not reported: the new file is in
// place by then. Prints nothing.
replace_result replace_file(const std::string& path, std::string_view bytes, file_access access = file_access::usual);

} // namespace zorl::files
