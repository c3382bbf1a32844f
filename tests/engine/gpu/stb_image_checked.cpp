// The image decoder compiled into the image tests' program, with the build's
// sanitizers: these definitions take the place of the system library's, which is
// built without them, so a fault inside the decoder on what the checked decoder hands
// it fails the tests there (CMakeLists.txt adds this file to tests_engine_gpu alone).
// Its allocations go through the counters of stb_allocations.h.
#include "tests/engine/gpu/stb_allocations.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<std::size_t> largest{0};
std::atomic<unsigned char> fill_byte{0xff};

void note(std::size_t size)
{
    std::size_t seen = largest.load();
    while (size > seen && !largest.compare_exchange_weak(seen, size)) {}
}

void* counted_malloc(std::size_t size)
{
    note(size);
    void* block = std::malloc(size);
    if (block)
        std::memset(block, fill_byte.load(), size);
    return block;
}

void* counted_realloc(void* block, std::size_t size)
{
    note(size);
    return std::realloc(block, size);
}

} // namespace

namespace zorl::test {

void reset_stb_allocations() { largest = 0; }

std::size_t largest_stb_allocation() { return largest.load(); }

void set_stb_fill_byte(unsigned char fill) { fill_byte = fill; }

} // namespace zorl::test

#define STBI_MALLOC(size) counted_malloc(size)
#define STBI_REALLOC(block, size) counted_realloc(block, size)
#define STBI_FREE(block) std::free(block)
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
