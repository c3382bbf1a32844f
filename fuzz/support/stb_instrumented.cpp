// The stb decoders the client links, compiled into each fuzz target so that the
// sanitizers and the fuzzer's coverage see inside them. These definitions take the
// place of the shared library's for every caller in the target, ImGui's atlas included.
// The image decoder's blocks come filled with the byte of stb_fill.h, the part a
// realloc adds too.
#include "fuzz/support/stb_fill.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace {

unsigned char fill_byte = 0xff;

void* filled_malloc(std::size_t size)
{
    void* block = std::malloc(size);
    if (block)
        std::memset(block, fill_byte, size);
    return block;
}

void* filled_realloc(void* block, std::size_t size)
{
    const std::size_t old_size = block ? malloc_usable_size(block) : 0;
    void* grown = std::realloc(block, size);
    if (grown && size > old_size)
        std::memset(static_cast<unsigned char*>(grown) + old_size, fill_byte, size - old_size);
    return grown;
}

} // namespace

void fuzz::set_stb_fill_byte(unsigned char fill) { fill_byte = fill; }

#define STBI_MALLOC(size) filled_malloc(size)
#define STBI_REALLOC(block, size) filled_realloc(block, size)
#define STBI_FREE(block) std::free(block)
#define STB_IMAGE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_image.h>
#include <stb_rect_pack.h>
#include <stb_truetype.h>
