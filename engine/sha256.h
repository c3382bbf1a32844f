// SHA-256 as FIPS 180-4 defines it. Used for the game's data digests and manifest
// (hex), the data pack's keystream blocks (raw) and the device identifier (hex).
// A plain value: reset before first use; digest and hex_digest pad the context, so
// one context gives one result until it is reset again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zorl {

struct sha256 {
    uint32_t state[8] = {};
    uint8_t block[64] = {};
    uint64_t buffered = 0; // bytes now in block, 0..63 between calls
    uint64_t total = 0;    // bytes fed so far, padding included once finish has run

    void reset();
    void update(const void* data, size_t n);
    void finish();
    std::array<uint8_t, 32> digest();
    std::string hex_digest();

    // Compresses n whole 64-byte blocks into state, on the fastest path the
    // processor offers (chosen once, at first use).
    static void transform(uint32_t state[8], const uint8_t* blocks, size_t n);

    // The compression paths: plain C++ everywhere, and x86's SHA extensions where the
    // processor has them. All give the same state; transform picks one.
    enum class path { portable, sha_extensions };
    static bool has_path(path which);
    // Compresses on the given path; the caller checks has_path first.
    static void transform_on(path which, uint32_t state[8], const uint8_t* blocks, size_t n);

    // The hex digest of a file read in 64 KiB chunks; empty when it cannot be opened
    // or a read fails part way (a directory, an I/O error).
    static std::optional<std::string> hash_file(const std::string& path);
};

} // namespace zorl
