// The data pack "data.pak": the game's data documents in one scrambled file, read
// whole at start-up and served from memory by read_data_file. This file holds the
// loader, the format's constants and scrambling (shared with the pack writer), and
// the process-wide pack state that read_data_file and the data manifest read.
//
// Layout (integers little-endian, no padding): "VSPACK01"; u32 entry count
// (at most 100000); per entry u16 name length, the name, u64 offset from the start of
// the data area, u64 size; then the data area, which begins right after the records.
#pragma once

#include "engine/sha256.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace vessarine {

inline constexpr std::string_view pack_magic = "VSPACK01";
inline constexpr uint32_t pack_max_entries = 100000;

// The pack's scrambling key. It is part of the file format, the same in the reader
// and in the tool that writes packs, and it is in every copy of the program: it keeps
// the data from being read at a glance, it protects nothing.
inline constexpr std::array<uint8_t, 32> pack_key = {
    0x3c, 0x91, 0x5e, 0x07, 0xd2, 0x48, 0xab, 0x16, 0x6f, 0xe0, 0x23, 0x9a, 0x71, 0xc5, 0x0e, 0xb8,
    0x54, 0x2d, 0xf3, 0x86, 0x19, 0xce, 0x62, 0x3b, 0xa7, 0x0c, 0xd9, 0x45, 0x8e, 0x37, 0xf1, 0x6a,
};

// XORs bytes with the entry's keystream: block k is SHA-256(key, name, k as u64 LE),
// byte i takes byte i % 32 of block i / 32. Scrambling and unscrambling are the same.
// Blocks are computed many at a time, as a counter run of the engine's SHA-256, on the
// fastest lanes the processor offers; the second form names the lanes, for tests and
// benchmarks.
void scramble_pack_entry(std::string_view name, char* bytes, size_t size);
void scramble_pack_entry(std::string_view name, char* bytes, size_t size, zorl::sha256::lanes lanes);

// Reads, unscrambles and installs the whole pack. False, with nothing printed and the
// previous pack state untouched, when the file is missing, damaged or cut short, when
// an entry lies outside the file or cannot be held in memory. Names are kept as
// stored (no character check): they are only ever looked up by their exact key.
bool load_data_pak(const std::filesystem::path& path);

// The process-wide pack state. Read or change it only with data_mutex() held; the
// same mutex guards the data manifest's digest cache. It is a different mutex from
// the asset source's, and the two are never held together.
struct data_pack_state {
    std::map<std::string, std::string> contents; // entry name -> plain content
    bool from_pack = false;
};
std::mutex& data_mutex();
data_pack_state& pack_state();

} // namespace vessarine
