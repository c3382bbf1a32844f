#include "game/data/shake128.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vessarine {

namespace {

constexpr size_t rate = 168;

constexpr uint64_t round_constants[24] = {
    0x0000000000000001, 0x0000000000008082, 0x800000000000808a, 0x8000000080008000,
    0x000000000000808b, 0x0000000080000001, 0x8000000080008081, 0x8000000000008009,
    0x000000000000008a, 0x0000000000000088, 0x0000000080008009, 0x000000008000000a,
    0x000000008000808b, 0x800000000000008b, 0x8000000000008089, 0x8000000000008003,
    0x8000000000008002, 0x8000000000000080, 0x000000000000800a, 0x800000008000000a,
    0x8000000080008081, 0x8000000000008080, 0x0000000080000001, 0x8000000080008008,
};

// rho offsets and pi's destination lanes, walked along the single cycle that pi makes
// of the 24 lanes other than lane 0, starting from lane 1.
constexpr int rho_offsets[24] = {1, 3, 6, 10, 15, 21, 28, 36, 45, 55, 2, 14, 27, 41, 56, 8, 25, 43, 62, 18, 39, 61, 20, 44};
constexpr int pi_lanes[24] = {10, 7, 11, 17, 18, 3, 5, 16, 8, 21, 24, 4, 15, 23, 19, 13, 12, 2, 20, 14, 22, 9, 6, 1};

// State byte i is byte i % 8 of lane i / 8, least significant byte first.
inline uint8_t state_byte(const uint64_t lanes[25], size_t i) { return uint8_t(lanes[i / 8] >> (8 * (i % 8))); }
inline void xor_state_byte(uint64_t lanes[25], size_t i, uint8_t value) { lanes[i / 8] ^= uint64_t(value) << (8 * (i % 8)); }

} // namespace

void keccak_f1600(uint64_t a[25])
{
    for (int round = 0; round < 24; ++round) {
        // theta
        uint64_t c[5];
        for (int x = 0; x < 5; ++x) c[x] = a[x] ^ a[x + 5] ^ a[x + 10] ^ a[x + 15] ^ a[x + 20];
        for (int x = 0; x < 5; ++x) {
            const uint64_t d = c[(x + 4) % 5] ^ std::rotl(c[(x + 1) % 5], 1);
            for (int y = 0; y < 25; y += 5) a[y + x] ^= d;
        }
        // rho and pi
        uint64_t carried = a[1];
        for (int i = 0; i < 24; ++i) {
            const int lane = pi_lanes[i];
            const uint64_t next = a[lane];
            a[lane] = std::rotl(carried, rho_offsets[i]);
            carried = next;
        }
        // chi
        for (int y = 0; y < 25; y += 5) {
            uint64_t row[5];
            for (int x = 0; x < 5; ++x) row[x] = a[y + x];
            for (int x = 0; x < 5; ++x) a[y + x] = row[x] ^ (~row[(x + 1) % 5] & row[(x + 2) % 5]);
        }
        // iota
        a[0] ^= round_constants[round];
    }
}

void shake128_xor(const uint8_t* input, size_t input_size, char* data, size_t size)
{
    uint64_t lanes[25] = {};
    while (input_size >= rate) {
        for (size_t i = 0; i < rate; ++i) xor_state_byte(lanes, i, input[i]);
        keccak_f1600(lanes);
        input += rate;
        input_size -= rate;
    }
    for (size_t i = 0; i < input_size; ++i) xor_state_byte(lanes, i, input[i]);
    xor_state_byte(lanes, input_size, 0x1f);
    xor_state_byte(lanes, rate - 1, 0x80);

    while (size > 0) {
        keccak_f1600(lanes);
        const size_t count = std::min(rate, size);
        if constexpr (std::endian::native == std::endian::little) {
            // The lanes' memory is the state's byte order here; XOR eight bytes at a time.
            size_t i = 0;
            for (; i + 8 <= count; i += 8) {
                uint64_t word;
                std::memcpy(&word, data + i, 8);
                word ^= lanes[i / 8];
                std::memcpy(data + i, &word, 8);
            }
            for (; i < count; ++i) data[i] ^= char(state_byte(lanes, i));
        } else {
            for (size_t i = 0; i < count; ++i) data[i] ^= char(state_byte(lanes, i));
        }
        data += count;
        size -= count;
    }
}

} // namespace vessarine
