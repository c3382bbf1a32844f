/*
 * Absorbs a message into a 200-byte state held as 25 lanes of 64 bits, then squeezes out keystream
 * blocks and XORs them straight into the caller's buffer. shake128_xor keeps the state on its own
 * stack and runs keccak_f1600 after each full input block and before each output block. The byte
 * helpers fix which byte of a lane comes first, so the keystream is the same on a host of either
 * byte order. Since XOR undoes itself, a second call with the same input restores the data.
 */
#include "game/data/shake128.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vessarine {

namespace {

// Input and output touch only the first 168 bytes of the state. The other 32, lanes 21 to 24,
// change only through the permutation. 168 bytes are exactly 21 lanes, so a full block leaves no
// odd bytes over.
constexpr size_t rate = 168;

// Used in order, one per round. The other steps are the same in every round, so these are what
// makes the rounds differ.
constexpr uint64_t round_constants[24] = {
    0x0000000000000001, 0x0000000000008082, 0x800000000000808a, 0x8000000080008000, 0x000000000000808b,
    0x0000000080000001, 0x8000000080008081, 0x8000000000008009, 0x000000000000008a, 0x0000000000000088,
    0x0000000080008009, 0x000000008000000a, 0x000000008000808b, 0x800000000000008b, 0x8000000000008089,
    0x8000000000008003, 0x8000000000008002, 0x8000000000000080, 0x000000000000800a, 0x800000008000000a,
    0x8000000080008081, 0x8000000000008080, 0x0000000080000001, 0x8000000080008008,
};

// State byte i is byte i % 8 of lane i / 8, least significant byte first.
inline uint8_t state_byte(const uint64_t lanes[25], size_t i) { return uint8_t(lanes[i / 8] >> (8 * (i % 8))); }
// XOR rather than assignment, so a new block mixes into what earlier blocks left. Byte 167, for
// example, is the top byte of lane 20: 167 / 8 = 20, and the shift is 8 * 7 = 56.
inline void xor_state_byte(uint64_t lanes[25], size_t i, uint8_t value)
{
    lanes[i / 8] ^= uint64_t(value) << (8 * (i % 8));
}

} // namespace

// Works in place: the lanes are loaded once, go through 24 rounds and are stored back at the end,
// so a[] holds the old state until then.
void keccak_f1600(uint64_t a[25])
{
    // Unrolled within a round; the lanes live in locals.
    uint64_t a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3], a4 = a[4], a5 = a[5], a6 = a[6], a7 = a[7], a8 = a[8],
             a9 = a[9], a10 = a[10], a11 = a[11], a12 = a[12], a13 = a[13], a14 = a[14], a15 = a[15], a16 = a[16],
             a17 = a[17], a18 = a[18], a19 = a[19], a20 = a[20], a21 = a[21], a22 = a[22], a23 = a[23], a24 = a[24];
    for (int round = 0; round < 24; ++round) {
        // theta
        const uint64_t c0 = a0 ^ a5 ^ a10 ^ a15 ^ a20;
        const uint64_t c1 = a1 ^ a6 ^ a11 ^ a16 ^ a21;
        const uint64_t c2 = a2 ^ a7 ^ a12 ^ a17 ^ a22;
        const uint64_t c3 = a3 ^ a8 ^ a13 ^ a18 ^ a23;
        const uint64_t c4 = a4 ^ a9 ^ a14 ^ a19 ^ a24;
        // Each d joins the parities of the two neighbouring columns, wrapping round at the ends:
        // d0 takes c4 and c1. The c values must be complete before the first lane changes below,
        // or later columns would mix in altered lanes.
        const uint64_t d0 = c4 ^ std::rotl(c1, 1);
        const uint64_t d1 = c0 ^ std::rotl(c2, 1);
        const uint64_t d2 = c1 ^ std::rotl(c3, 1);
        const uint64_t d3 = c2 ^ std::rotl(c4, 1);
        const uint64_t d4 = c3 ^ std::rotl(c0, 1);
        a0 ^= d0;
        a1 ^= d1;
        a2 ^= d2;
        a3 ^= d3;
        a4 ^= d4;
        a5 ^= d0;
        a6 ^= d1;
        a7 ^= d2;
        a8 ^= d3;
        a9 ^= d4;
        a10 ^= d0;
        a11 ^= d1;
        a12 ^= d2;
        a13 ^= d3;
        a14 ^= d4;
        a15 ^= d0;
        a16 ^= d1;
        a17 ^= d2;
        a18 ^= d3;
        a19 ^= d4;
        a20 ^= d0;
        a21 ^= d1;
        a22 ^= d2;
        a23 ^= d3;
        a24 ^= d4;
        // rho and pi: lane (x, y) moves to (y, 2x + 3y) rotated by its offset
        const uint64_t b0 = a0;
        // Example: a6 is lane (1, 1), which goes to (1, 2 + 3 = 5, that is 0 modulo 5), lane 1,
        // rotated by 44. The separate b lanes are needed because a move in place would overwrite
        // lanes still to be read.
        const uint64_t b1 = std::rotl(a6, 44);
        const uint64_t b2 = std::rotl(a12, 43);
        const uint64_t b3 = std::rotl(a18, 21);
        const uint64_t b4 = std::rotl(a24, 14);
        const uint64_t b5 = std::rotl(a3, 28);
        const uint64_t b6 = std::rotl(a9, 20);
        const uint64_t b7 = std::rotl(a10, 3);
        const uint64_t b8 = std::rotl(a16, 45);
        const uint64_t b9 = std::rotl(a22, 61);
        const uint64_t b10 = std::rotl(a1, 1);
        const uint64_t b11 = std::rotl(a7, 6);
        const uint64_t b12 = std::rotl(a13, 25);
        const uint64_t b13 = std::rotl(a19, 8);
        const uint64_t b14 = std::rotl(a20, 18);
        const uint64_t b15 = std::rotl(a4, 27);
        const uint64_t b16 = std::rotl(a5, 36);
        const uint64_t b17 = std::rotl(a11, 10);
        const uint64_t b18 = std::rotl(a17, 15);
        const uint64_t b19 = std::rotl(a23, 56);
        const uint64_t b20 = std::rotl(a2, 62);
        const uint64_t b21 = std::rotl(a8, 55);
        const uint64_t b22 = std::rotl(a14, 39);
        const uint64_t b23 = std::rotl(a15, 41);
        const uint64_t b24 = std::rotl(a21, 2);
        // chi
        a0 = b0 ^ (~b1 & b2);
        // The only step that is not linear. It works on rows of five that wrap round, so a3 takes
        // b4 and b0. It reads the b lanes only, so writing a0 first cannot disturb the rest of its
        // row.
        a1 = b1 ^ (~b2 & b3);
        a2 = b2 ^ (~b3 & b4);
        a3 = b3 ^ (~b4 & b0);
        a4 = b4 ^ (~b0 & b1);
        a5 = b5 ^ (~b6 & b7);
        a6 = b6 ^ (~b7 & b8);
        a7 = b7 ^ (~b8 & b9);
        a8 = b8 ^ (~b9 & b5);
        a9 = b9 ^ (~b5 & b6);
        a10 = b10 ^ (~b11 & b12);
        a11 = b11 ^ (~b12 & b13);
        a12 = b12 ^ (~b13 & b14);
        a13 = b13 ^ (~b14 & b10);
        a14 = b14 ^ (~b10 & b11);
        a15 = b15 ^ (~b16 & b17);
        a16 = b16 ^ (~b17 & b18);
        a17 = b17 ^ (~b18 & b19);
        a18 = b18 ^ (~b19 & b15);
        a19 = b19 ^ (~b15 & b16);
        a20 = b20 ^ (~b21 & b22);
        a21 = b21 ^ (~b22 & b23);
        a22 = b22 ^ (~b23 & b24);
        a23 = b23 ^ (~b24 & b20);
        a24 = b24 ^ (~b20 & b21);
        // iota
        a0 ^= round_constants[round];
    }
    a[0] = a0;
    a[1] = a1;
    a[2] = a2;
    a[3] = a3;
    a[4] = a4;
    a[5] = a5;
    a[6] = a6;
    a[7] = a7;
    a[8] = a8;
    a[9] = a9;
    a[10] = a10;
    a[11] = a11;
    a[12] = a12;
    a[13] = a13;
    a[14] = a14;
    a[15] = a15;
    a[16] = a16;
    a[17] = a17;
    a[18] = a18;
    a[19] = a19;
    a[20] = a20;
    a[21] = a21;
    a[22] = a22;
    a[23] = a23;
    a[24] = a24;
}

// The whole input is absorbed before data is first written. With 48 input bytes and 400 data
// bytes, there is one padded input block and output blocks of 168, 168 and 64 bytes. A size of 0
// leaves data untouched.
void shake128_xor(const uint8_t* input, size_t input_size, char* data, size_t size)
{
    uint64_t lanes[25] = {};
    // An input of exactly 168 bytes is used up here, and the padding then gets a block of its own.
    while (input_size >= rate) {
        for (size_t i = 0; i < rate; ++i)
            xor_state_byte(lanes, i, input[i]);
        keccak_f1600(lanes);
        input += rate;
        input_size -= rate;
    }
    for (size_t i = 0; i < input_size; ++i)
        xor_state_byte(lanes, i, input[i]);
    // Fewer than 168 bytes remain, so the first padding byte fits in the block. With 167 left,
    // both padding bytes fall on byte 167 and combine to 0x9f, which is why they are XORed in and
    // not stored.
    xor_state_byte(lanes, input_size, 0x1f);
    xor_state_byte(lanes, rate - 1, 0x80);

    while (size > 0) {
        // Permuting first serves two ends: it closes the padded input block before any output is
        // read, and it makes a fresh block on each later pass.
        keccak_f1600(lanes);
        const size_t count = std::min(rate, size);
        if constexpr (std::endian::native == std::endian::little) {
            // The lanes' memory is the state's byte order here; XOR eight bytes at a time.
            size_t i = 0;
            for (; i + 8 <= count; i += 8) {
                uint64_t word;
                // memcpy because data may have any alignment.
                std::memcpy(&word, data + i, 8);
                word ^= lanes[i / 8];
                std::memcpy(data + i, &word, 8);
            }
            // Up to seven bytes left over, possible only in the last block: a count of 61 takes
            // seven words and then five single bytes.
            for (; i < count; ++i)
                data[i] ^= char(state_byte(lanes, i));
        } else {
            for (size_t i = 0; i < count; ++i)
                data[i] ^= char(state_byte(lanes, i));
        }
        data += count;
        size -= count;
    }
}

} // namespace vessarine
