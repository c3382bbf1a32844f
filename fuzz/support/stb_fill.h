// The byte that the stb_image compiled into each fuzz target (stb_instrumented.cpp)
// fills its fresh memory with. The sanitizers see no fault in a read of memory that
// was allocated but never written; a picture that changes with this byte was made of
// such memory.
#pragma once

namespace fuzz {

// From now on; 0xff until set.
void set_stb_fill_byte(unsigned char fill);

} // namespace fuzz
