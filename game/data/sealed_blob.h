// Sealed blobs: the form of every index and stored file of an asset bundle. The
// content, optionally zlib-compressed first, is XORed with SHAKE128 of the bundle key
// and a 16-byte nonce carried in the blob. Data without the blob's magic passes
// through unchanged, so a bundle may hold plain data too.
//
// Layout (integers little-endian): magic 0x8B "VSSEAL" 0x01; flags (bit 0: the content
// was compressed as a zlib stream); u64 plain length N (at most 0x80000000); the 16-byte
// nonce; then the enciphered payload, to the end of the blob. A blob is at least 33
// bytes long. Shared by the readers (any thread, no shared state) and the writer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vessarine {

inline constexpr std::string_view sealed_magic{"\x8bVSSEAL\x01", 8};
inline constexpr size_t sealed_header_size = 33;
inline constexpr uint64_t sealed_max_plain = 0x80000000;
inline constexpr uint8_t sealed_compressed_flag = 0x01;

// The bundle key. It is part of the bundle format, the same in the reader and the
// tool that writes bundles, and it ships in every copy of the program: sealing keeps
// the assets from being lifted at a glance, it protects nothing.
inline constexpr std::array<uint8_t, 32> bundle_key = {
    0xa3, 0x5f, 0x12, 0xc8, 0x7e, 0x04, 0xb9, 0x6d, 0x21, 0xf6, 0x8a, 0x3b, 0xd0, 0x57, 0xec, 0x19,
    0x92, 0x4e, 0x0b, 0xa7, 0x65, 0xdc, 0x38, 0xf1, 0x2a, 0x83, 0xcf, 0x76, 0x1d, 0xb4, 0x40, 0xe5,
};

// More than 32 bytes that begin with the magic.
bool is_sealed(std::string_view bytes);

// The opened content; the bytes themselves when they are not a blob; no value when a
// blob is damaged (a stated length over the limit or not met, a bad zlib stream) or
// its content cannot be held in memory.
std::optional<std::string> unseal(std::string bytes);

// XORs bytes with the blob keystream of this nonce (sealing and opening are the same).
void apply_blob_keystream(const std::array<uint8_t, 16>& nonce, char* bytes, size_t size);

} // namespace vessarine
