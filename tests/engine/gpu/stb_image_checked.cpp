// The image decoder compiled into the image tests' program, with the build's
// sanitizers: these definitions take the place of the system library's, which is
// built without them, so a fault inside the decoder on what the checked decoder hands
// it fails the tests there (CMakeLists.txt adds this file to tests_engine_gpu alone).
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
