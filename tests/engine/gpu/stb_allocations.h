// What the image decoder compiled into the image tests' program (stb_image_checked.cpp)
// asks of the heap: every block it allocates goes through these counters. The blocks
// it mallocs come filled with 0xff, as ASAN_OPTIONS=malloc_fill_byte=255 would fill
// them, so that a read of memory the decoder never wrote reads the same on every run;
// a test can choose another byte, and so see such a read as a change in the picture.
#pragma once

#include <cstddef>

namespace zorl::test {

// Forgets what was counted so far.
void reset_stb_allocations();
// The largest single block (malloc, or the new size of a realloc) asked for since the
// last reset, in bytes.
std::size_t largest_stb_allocation();
// The byte the decoder's fresh blocks are filled with from now on.
void set_stb_fill_byte(unsigned char fill);

} // namespace zorl::test
