// SHA-256 as FIPS 180-4 defines it. Used for the game's data digests and manifest
// (hex), the data pack's keystream blocks (raw, many at once through a counter run)
// and the device identifier (hex). A plain value: reset before first use; digest
// and hex_digest pad the context, so one context gives one result until it is reset
// again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

    // The ways to hash many messages at once: one after another through transform,
    // or 8 or 16 side by side, one per vector lane, with AVX2 or AVX-512.
    enum class lanes { one_at_a_time, avx2, avx512 };
    static bool has_lanes(lanes which);
    // The fastest this processor offers, chosen once: sixteen lanes beat the SHA
    // extensions one block at a time, and those beat eight lanes.
    static lanes fastest_lanes();

    // The digests of messages that differ only in a counter at their end: message k
    // is the prefix followed by k in eight little-endian bytes. The prefix's whole
    // 64-byte blocks are compressed once, here; each message then finishes from that
    // state with its own padded tail of one or two blocks, and what every tail shares
    // (the rounds before the counter's first word, a second block the counter does
    // not reach) is worked once per call. Any number of threads may use one run.
    class counter_run {
    public:
        explicit counter_run(std::string_view prefix);
        // The raw digests of messages first .. first + count - 1, 32 bytes each, one
        // after another into out, on the given lanes (the caller checks has_lanes).
        void digests(lanes which, uint64_t first, size_t count, uint8_t* out) const;

    private:
        uint32_t start_[8];
        uint8_t tail_[128] = {}; // the padded tail; the counter's eight bytes are filled per message
        size_t tail_blocks_;     // 1 or 2
        size_t counter_at_;      // where the counter's bytes begin in tail_
    };
};

} // namespace zorl
