// The file layer: the one door through which the engine and the game read data
// files. By default it reads the disk; the game may install a source that answers
// instead (its asset bundles do). No caching, no path rewriting.
//
// Threads: any thread may read. The mutex guards only the installed pointer; a
// read runs outside it on its own reference, so a source replaced mid-read stays
// alive until that read ends. A source must therefore take concurrent calls.
#pragma once

#include <memory>
#include <optional>
#include <string>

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

} // namespace zorl::files
