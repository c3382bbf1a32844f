// The rounds of SHA-256's compression function, written once for every way the
// engine runs them: on one state (V = uint32_t, the portable transform) and on 8
// or 16 states side by side, one per vector lane (V a GCC vector of uint32_t, the
// counter runs). Only the SHA extensions' path has rounds of its own, in the
// processor's instructions. Used by engine/sha256.cpp and engine/sha256_counter_run.cpp.
#pragma once

#include <cstdint>

// Vectors of lanes are passed only by reference between always-inlined helpers; the
// ABI note about vector arguments without AVX does not concern them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace zorl::detail {

inline constexpr uint32_t sha256_round_constants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

inline uint32_t sha256_big_endian_word(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

template <class V>
__attribute__((always_inline)) inline V sha256_rotr(const V& x, int n)
{
    return (x >> n) | (x << (32 - n));
}

// The message schedule of one block in sixteen words that roll: operator()(t) is
// round t's word plus its constant. Rounds are asked for in order; the first asked
// may be any up to 16, since only rounds from 16 on extend the schedule.
template <class V>
struct sha256_schedule {
    V w[16];

    __attribute__((always_inline)) V operator()(int t)
    {
        V& word = w[t & 15];
        if (t >= 16) {
            const V& w15 = w[(t - 15) & 15];
            const V& w2 = w[(t - 2) & 15];
            word += (sha256_rotr(w15, 7) ^ sha256_rotr(w15, 18) ^ (w15 >> 3)) + w[(t - 7) & 15] +
                (sha256_rotr(w2, 17) ^ sha256_rotr(w2, 19) ^ (w2 >> 10));
        }
        return word + sha256_round_constants[t];
    }
};

// Rounds from .. to - 1 on the working values a..h; words(t) gives round t's word
// plus its constant. Unrolled (for a whole compression of one state), the eight
// values' rotation becomes renaming and the schedule's test of t is settled at
// compile time; side by side in lanes, the rolled loop runs as fast in less code.
template <bool unrolled = false, class V, class Words>
__attribute__((always_inline)) inline void sha256_rounds(V (&work)[8], int from, int to, Words& words)
{
    V a = work[0], b = work[1], c = work[2], d = work[3];
    V e = work[4], f = work[5], g = work[6], h = work[7];
    const auto round = [&](int t) __attribute__((always_inline))
    {
        const V t1 =
            h + (sha256_rotr(e, 6) ^ sha256_rotr(e, 11) ^ sha256_rotr(e, 25)) + ((e & f) ^ (~e & g)) + words(t);
        const V t2 = (sha256_rotr(a, 2) ^ sha256_rotr(a, 13) ^ sha256_rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    };
    if constexpr (unrolled) {
#pragma GCC unroll 64
        for (int t = from; t < to; ++t)
            round(t);
    } else {
        for (int t = from; t < to; ++t)
            round(t);
    }
    work[0] = a;
    work[1] = b;
    work[2] = c;
    work[3] = d;
    work[4] = e;
    work[5] = f;
    work[6] = g;
    work[7] = h;
}

// The end of one compression: the working values added onto the state.
template <class V>
__attribute__((always_inline)) inline void sha256_add(V* state, const V (&work)[8])
{
    for (int i = 0; i < 8; ++i)
        state[i] += work[i];
}

} // namespace zorl::detail

#pragma GCC diagnostic pop
