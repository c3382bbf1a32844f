// The one test that a name stored in a data container (a data pack entry, an asset
// bundle's index) may be served: it must stay inside the game folder. Containers are
// outside input, and their names reach listings, which callers read back through the
// disk fallback, so a name that could point elsewhere is refused when the container
// is opened.
#pragma once

#include <string_view>

namespace vessarine {

// False for an absolute name ("/etc/passwd") and for any name with a ".." part
// ("assets/../../x", "..\\x" is a plain name on Linux and passes).
bool container_name_stays_inside(std::string_view name);

} // namespace vessarine
