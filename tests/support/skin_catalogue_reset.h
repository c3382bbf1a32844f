// Between tests that each load a skin catalogue of their own: the process-wide
// catalogue emptied, as before the first load, so that the next load reads again.
#pragma once

#include "game/front/detail/skin_catalogue_store.h"

namespace vessarine::test {

inline void forget_skin_catalogue() { skin_catalogue::detail::the_catalogue() = {}; }

} // namespace vessarine::test
