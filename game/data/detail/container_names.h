// The one test that a name stored in an asset bundle's index may be served: it must
// stay inside the game folder. Bundles are outside input, and their names reach
// listings, which callers read back through the disk fallback, so an entry whose
// name could point elsewhere is left out when the bundle is opened. (Data pack names
// are only ever keys of exact look-ups and need no such test.)
#pragma once

#include <string_view>

namespace vessarine {

// False for an absolute name ("/etc/passwd") and for any name with a ".." part
// ("assets/../../x", "..\\x" is a plain name on Linux and passes).
bool container_name_stays_inside(std::string_view name);

} // namespace vessarine
