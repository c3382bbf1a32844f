#include "game/data/pack_keystream.h"

#include "engine/sha256.h"

#include <algorithm>
#include <cstring>

// Vectors of lanes are passed only by reference between always-inlined helpers; the
// ABI note about vector arguments without AVX does not concern them.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vessarine {

namespace {

constexpr uint32_t round_constants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

typedef uint32_t lanes8 __attribute__((vector_size(32)));
typedef uint32_t lanes16 __attribute__((vector_size(64)));

template <class V>
__attribute__((always_inline)) inline V rotr(const V& x, int n)
{
    return (x >> n) | (x << (32 - n));
}

// One SHA-256 compression in every lane: state and message words hold one block per lane.
template <class V>
__attribute__((always_inline)) inline void compress_lanes(V (&state)[8], V (&w)[16])
{
    V a = state[0], b = state[1], c = state[2], d = state[3];
    V e = state[4], f = state[5], g = state[6], h = state[7];
    for (int t = 0; t < 64; ++t) {
        if (t >= 16) {
            const V& w15 = w[(t - 15) & 15];
            const V& w2 = w[(t - 2) & 15];
            const V s0 = rotr(w15, 7) ^ rotr(w15, 18) ^ (w15 >> 3);
            const V s1 = rotr(w2, 17) ^ rotr(w2, 19) ^ (w2 >> 10);
            w[t & 15] += s0 + w[(t - 7) & 15] + s1;
        }
        const V t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + round_constants[t] + w[t & 15];
        const V t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

inline uint32_t big_endian_word(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline void xor_block(const uint32_t digest[8], char* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) bytes[i] ^= char(uint8_t(digest[i / 4] >> (24 - 8 * (i % 4))));
}

// The blocks of the whole entry, L at a time; the last group runs with its unused
// lanes computing blocks past the end, which are not applied.
template <class V, int L>
__attribute__((always_inline)) inline void run_lanes(const pack_keystream_job& job, char* bytes, size_t size)
{
    const size_t blocks = (size + 31) / 32;
    // The message words that do not hold counter bytes are the same in every lane.
    const size_t words = job.tail_blocks * 16;
    const size_t first_counter_word = job.counter_at / 4, last_counter_word = (job.counter_at + 7) / 4;
    V constant[32];
    for (size_t i = 0; i < words; ++i) {
        const uint32_t word = big_endian_word(job.tail + 4 * i);
        for (int lane = 0; lane < L; ++lane) constant[i][lane] = word;
    }
    for (size_t group = 0; group < blocks; group += L) {
        V message[32];
        std::memcpy(message, constant, sizeof(V) * words);
        for (int lane = 0; lane < L; ++lane) {
            uint8_t tail[128];
            std::memcpy(tail + 4 * first_counter_word, job.tail + 4 * first_counter_word,
                        4 * (last_counter_word - first_counter_word + 1));
            const uint64_t counter = uint64_t(group) + uint64_t(lane);
            for (int i = 0; i < 8; ++i) tail[job.counter_at + size_t(i)] = uint8_t(counter >> (8 * i));
            for (size_t i = first_counter_word; i <= last_counter_word; ++i) message[i][lane] = big_endian_word(tail + 4 * i);
        }
        V state[8];
        for (int i = 0; i < 8; ++i) {
            for (int lane = 0; lane < L; ++lane) state[i][lane] = job.start[i];
        }
        for (size_t b = 0; b < job.tail_blocks; ++b) {
            V w[16];
            std::memcpy(w, message + 16 * b, sizeof w);
            compress_lanes(state, w);
        }
        for (int lane = 0; lane < L; ++lane) {
            const size_t block = group + size_t(lane);
            if (block >= blocks) break;
            uint32_t digest[8];
            for (int i = 0; i < 8; ++i) digest[i] = state[i][lane];
            xor_block(digest, bytes + block * 32, std::min<size_t>(32, size - block * 32));
        }
    }
}

__attribute__((target("avx2"))) void run_avx2(const pack_keystream_job& job, char* bytes, size_t size)
{
    run_lanes<lanes8, 8>(job, bytes, size);
}

__attribute__((target("avx512f"))) void run_avx512(const pack_keystream_job& job, char* bytes, size_t size)
{
    run_lanes<lanes16, 16>(job, bytes, size);
}

void run_one_at_a_time(const pack_keystream_job& job, char* bytes, size_t size)
{
    uint8_t tail[128];
    std::memcpy(tail, job.tail, sizeof tail);
    for (uint64_t block = 0; size_t(block) * 32 < size; ++block) {
        for (int i = 0; i < 8; ++i) tail[job.counter_at + size_t(i)] = uint8_t(block >> (8 * i));
        uint32_t state[8];
        std::memcpy(state, job.start, sizeof state);
        zorl::sha256::transform(state, tail, job.tail_blocks);
        const size_t at = size_t(block) * 32;
        xor_block(state, bytes + at, std::min<size_t>(32, size - at));
    }
}

} // namespace

bool has_pack_keystream_path(pack_keystream_path path)
{
    switch (path) {
    case pack_keystream_path::one_at_a_time: return true;
    case pack_keystream_path::avx2_lanes: return __builtin_cpu_supports("avx2");
    case pack_keystream_path::avx512_lanes: return __builtin_cpu_supports("avx512f");
    }
    return false;
}

pack_keystream_path fastest_pack_keystream_path()
{
    // Sixteen lanes beat the SHA extensions' one block at a time; those beat eight.
    static const pack_keystream_path chosen = [] {
        if (has_pack_keystream_path(pack_keystream_path::avx512_lanes)) return pack_keystream_path::avx512_lanes;
        if (zorl::sha256::has_path(zorl::sha256::path::sha_extensions)) return pack_keystream_path::one_at_a_time;
        if (has_pack_keystream_path(pack_keystream_path::avx2_lanes)) return pack_keystream_path::avx2_lanes;
        return pack_keystream_path::one_at_a_time;
    }();
    return chosen;
}

void apply_pack_keystream(pack_keystream_path path, const pack_keystream_job& job, char* bytes, size_t size)
{
    if (size == 0) return;
    switch (path) {
    case pack_keystream_path::avx512_lanes: return run_avx512(job, bytes, size);
    case pack_keystream_path::avx2_lanes: return run_avx2(job, bytes, size);
    case pack_keystream_path::one_at_a_time: return run_one_at_a_time(job, bytes, size);
    }
}

} // namespace vessarine
