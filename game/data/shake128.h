// SHAKE128 (FIPS 202: Keccak-f[1600], rate 168 bytes, domain bits 0x1F) used as a
// keystream: the sealed blobs of the asset bundles are XORed with it. No state is
// shared; any number of threads may call it at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vessarine {

// XORs data[0..size) with the first size bytes of SHAKE128(input), one 168-byte
// output block at a time; no buffer of the keystream's length is made.
void shake128_xor(const uint8_t* input, size_t input_size, char* data, size_t size);

// The Keccak-f[1600] permutation, 24 rounds, on 25 lanes (lane x + 5y).
void keccak_f1600(uint64_t lanes[25]);

} // namespace vessarine
