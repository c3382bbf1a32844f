// The stb decoders the client links, compiled into each fuzz target so that the
// sanitizers and the fuzzer's coverage see inside them. These definitions take the
// place of the shared library's for every caller in the target, ImGui's atlas included.
#define STB_IMAGE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_image.h>
#include <stb_rect_pack.h>
#include <stb_truetype.h>
