// The data pack's keystream, many blocks at once. Block k of an entry is SHA-256 of
// (key, name, k): every block hashes the same prefix and differs only in its counter,
// so the prefix's whole 64-byte blocks are compressed once (the start state) and the
// blocks' tails, one or two 64-byte blocks that differ only in the counter's eight
// bytes, are compressed side by side, one block per vector lane. Used by
// scramble_pack_entry; any number of threads may call it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vessarine {

// One entry's keystream work: the state after the prefix's whole blocks, and the
// padded tail of every block's message with the counter's place in it.
struct pack_keystream_job {
    uint32_t start[8];
    uint8_t tail[128];  // the padded tail; the counter's eight bytes are filled per block
    size_t tail_blocks; // 1 or 2
    size_t counter_at;  // offset of the little-endian counter in tail
};

// The ways to run it: one block at a time through zorl::sha256::transform (the SHA
// extensions where the processor has them), or 8 or 16 lanes with AVX2 or AVX-512.
enum class pack_keystream_path { one_at_a_time, avx2_lanes, avx512_lanes };
bool has_pack_keystream_path(pack_keystream_path path);
// The fastest path this processor offers, chosen once.
pack_keystream_path fastest_pack_keystream_path();

// XORs bytes[0..size) with the keystream, on the given path (the caller checks
// has_pack_keystream_path first).
void apply_pack_keystream(pack_keystream_path path, const pack_keystream_job& job, char* bytes, size_t size);

} // namespace vessarine
