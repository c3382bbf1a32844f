// The data manifest: (name, SHA-256 hex digest) pairs of the game data the client
// runs with, sorted by name, which the greeting to the game server carries. With a
// data pack loaded it lists the pack's entries; otherwise five fixed documents below
// the data folder and the level files. Digests of loose files are cached by path,
// size and last write time.
//
// Threads: data_manifest holds the data mutex (the pack's) for its whole run, file
// reading included; it never takes the asset mutex.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vessarine {

// (name, 64 lower-case hexadecimal characters), in final order.
using data_digests = std::vector<std::pair<std::string, std::string>>;

// The digest of the file on disk (never through the asset source), or none when it
// cannot be sized or read. Call with data_mutex() held: it uses the digest cache.
std::optional<std::string> data_file_digest(const std::filesystem::path& path);

// The names are "assets/..." and "levels/..." whatever folders are passed.
data_digests data_manifest(const std::filesystem::path& data_folder, const std::filesystem::path& levels_folder);

// The first name of a, in a's order, that b lacks or digests differently; none when
// every pair of a is matched (pairs only b has do not count).
std::optional<std::string> first_manifest_difference(const data_digests& a, const data_digests& b);

} // namespace vessarine
