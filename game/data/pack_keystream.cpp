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

template <class V>
__attribute__((always_inline)) inline V big_sigma0(const V& a)
{
    return rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
}

template <class V>
__attribute__((always_inline)) inline V big_sigma1(const V& e)
{
    return rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
}

// Rounds first..63 of one SHA-256 compression in every lane, from the working values
// after round first - 1 (work) and the message words (w, which the schedule
// overwrites); the result is added onto state.
template <class V>
__attribute__((always_inline)) inline void compress_lanes(V (&state)[8], const V (&work)[8], V (&w)[16], int first)
{
    V a = work[0], b = work[1], c = work[2], d = work[3];
    V e = work[4], f = work[5], g = work[6], h = work[7];
    // The schedule needs the words of every earlier round; for a late start they are
    // brought up to date first.
    for (int t = 16; t < first; ++t) {
        const V& w15 = w[(t - 15) & 15];
        const V& w2 = w[(t - 2) & 15];
        w[t & 15] +=
            (rotr(w15, 7) ^ rotr(w15, 18) ^ (w15 >> 3)) + w[(t - 7) & 15] + (rotr(w2, 17) ^ rotr(w2, 19) ^ (w2 >> 10));
    }
    for (int t = first; t < 64; ++t) {
        if (t >= 16) {
            const V& w15 = w[(t - 15) & 15];
            const V& w2 = w[(t - 2) & 15];
            const V s0 = rotr(w15, 7) ^ rotr(w15, 18) ^ (w15 >> 3);
            const V s1 = rotr(w2, 17) ^ rotr(w2, 19) ^ (w2 >> 10);
            w[t & 15] += s0 + w[(t - 7) & 15] + s1;
        }
        const V t1 = h + big_sigma1(e) + ((e & f) ^ (~e & g)) + round_constants[t] + w[t & 15];
        const V t2 = big_sigma0(a) + ((a & b) ^ (a & c) ^ (b & c));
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

// One compression of a message that is the same in every lane, whose words plus the
// round constants (word_k) are known beforehand: no schedule to run.
template <class V>
__attribute__((always_inline)) inline void compress_known_lanes(V (&state)[8], const uint32_t (&word_k)[64])
{
    V a = state[0], b = state[1], c = state[2], d = state[3];
    V e = state[4], f = state[5], g = state[6], h = state[7];
    for (int t = 0; t < 64; ++t) {
        const V t1 = h + big_sigma1(e) + ((e & f) ^ (~e & g)) + word_k[t];
        const V t2 = big_sigma0(a) + ((a & b) ^ (a & c) ^ (b & c));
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

inline uint32_t rotr32(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

inline uint32_t big_endian_word(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline void xor_block(const uint32_t digest[8], char* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        bytes[i] ^= char(uint8_t(digest[i / 4] >> (24 - 8 * (i % 4))));
}

// The blocks of the whole entry, L at a time; the last group runs with its unused
// lanes computing blocks past the end, which are not applied. What every block shares
// is done once: the rounds of the first tail block before its first counter word
// (their words are the same for every block), and, when the counter lies wholly in
// the first tail block, the second one's message schedule.
template <class V, int L>
__attribute__((always_inline)) inline void run_lanes(const pack_keystream_job& job, char* bytes, size_t size)
{
    const size_t blocks = (size + 31) / 32;
    const size_t words = job.tail_blocks * 16;
    const int first_counter_word = int(job.counter_at / 4), last_counter_word = int((job.counter_at + 7) / 4);
    uint32_t word[32];
    for (size_t i = 0; i < words; ++i)
        word[i] = big_endian_word(job.tail + 4 * i);

    // The working values after the shared rounds of the first tail block.
    uint32_t shared[8];
    std::memcpy(shared, job.start, sizeof shared);
    for (int t = 0; t < first_counter_word; ++t) {
        const uint32_t e = shared[4], a = shared[0];
        const uint32_t t1 = shared[7] + (rotr32(e, 6) ^ rotr32(e, 11) ^ rotr32(e, 25)) +
            ((e & shared[5]) ^ (~e & shared[6])) + round_constants[t] + word[t];
        const uint32_t t2 = (rotr32(a, 2) ^ rotr32(a, 13) ^ rotr32(a, 22)) +
            ((a & shared[1]) ^ (a & shared[2]) ^ (shared[1] & shared[2]));
        shared[7] = shared[6];
        shared[6] = shared[5];
        shared[5] = shared[4];
        shared[4] = shared[3] + t1;
        shared[3] = shared[2];
        shared[2] = shared[1];
        shared[1] = shared[0];
        shared[0] = t1 + t2;
    }
    const bool known_second = job.tail_blocks == 2 && last_counter_word < 16;
    uint32_t second_k[64] = {};
    if (known_second) {
        uint32_t w[64];
        for (int t = 0; t < 16; ++t)
            w[t] = word[16 + t];
        for (int t = 16; t < 64; ++t) {
            const uint32_t s0 = rotr32(w[t - 15], 7) ^ rotr32(w[t - 15], 18) ^ (w[t - 15] >> 3);
            const uint32_t s1 = rotr32(w[t - 2], 17) ^ rotr32(w[t - 2], 19) ^ (w[t - 2] >> 10);
            w[t] = w[t - 16] + s0 + w[t - 7] + s1;
        }
        for (int t = 0; t < 64; ++t)
            second_k[t] = w[t] + round_constants[t];
    }

    V start[8], work[8], constant[32];
    for (int i = 0; i < 8; ++i) {
        for (int lane = 0; lane < L; ++lane) {
            start[i][lane] = job.start[i];
            work[i][lane] = shared[i];
        }
    }
    for (size_t i = 0; i < words; ++i) {
        for (int lane = 0; lane < L; ++lane)
            constant[i][lane] = word[i];
    }
    for (size_t group = 0; group < blocks; group += L) {
        V message[32];
        std::memcpy(message, constant, sizeof(V) * words);
        for (int lane = 0; lane < L; ++lane) {
            uint8_t tail[128];
            std::memcpy(tail + 4 * first_counter_word, job.tail + 4 * first_counter_word,
                        size_t(4 * (last_counter_word - first_counter_word + 1)));
            const uint64_t counter = uint64_t(group) + uint64_t(lane);
            for (int i = 0; i < 8; ++i)
                tail[job.counter_at + size_t(i)] = uint8_t(counter >> (8 * i));
            for (int i = first_counter_word; i <= last_counter_word; ++i)
                message[i][lane] = big_endian_word(tail + 4 * i);
        }
        V state[8];
        std::memcpy(state, start, sizeof state);
        {
            V w[16];
            std::memcpy(w, message, sizeof w);
            compress_lanes(state, work, w, first_counter_word);
        }
        if (known_second) {
            compress_known_lanes(state, second_k);
        } else if (job.tail_blocks == 2) {
            V w[16];
            std::memcpy(w, message + 16, sizeof w);
            V from[8];
            std::memcpy(from, state, sizeof from);
            compress_lanes(state, from, w, 0);
        }
        for (int lane = 0; lane < L; ++lane) {
            const size_t block = group + size_t(lane);
            if (block >= blocks)
                break;
            uint32_t digest[8];
            for (int i = 0; i < 8; ++i)
                digest[i] = state[i][lane];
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
        for (int i = 0; i < 8; ++i)
            tail[job.counter_at + size_t(i)] = uint8_t(block >> (8 * i));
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
    case pack_keystream_path::one_at_a_time:
        return true;
    case pack_keystream_path::avx2_lanes:
        return __builtin_cpu_supports("avx2");
    case pack_keystream_path::avx512_lanes:
        return __builtin_cpu_supports("avx512f");
    }
    return false;
}

pack_keystream_path fastest_pack_keystream_path()
{
    // Sixteen lanes beat the SHA extensions' one block at a time; those beat eight.
    static const pack_keystream_path chosen = [] {
        if (has_pack_keystream_path(pack_keystream_path::avx512_lanes))
            return pack_keystream_path::avx512_lanes;
        if (zorl::sha256::has_path(zorl::sha256::path::sha_extensions))
            return pack_keystream_path::one_at_a_time;
        if (has_pack_keystream_path(pack_keystream_path::avx2_lanes))
            return pack_keystream_path::avx2_lanes;
        return pack_keystream_path::one_at_a_time;
    }();
    return chosen;
}

void apply_pack_keystream(pack_keystream_path path, const pack_keystream_job& job, char* bytes, size_t size)
{
    if (size == 0)
        return;
    switch (path) {
    case pack_keystream_path::avx512_lanes:
        return run_avx512(job, bytes, size);
    case pack_keystream_path::avx2_lanes:
        return run_avx2(job, bytes, size);
    case pack_keystream_path::one_at_a_time:
        return run_one_at_a_time(job, bytes, size);
    }
}

} // namespace vessarine
