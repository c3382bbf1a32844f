// GL objects that belong to the GL context rather than to any one owner: the program
// and quad that every particle emitter shares, the sky's program, process-wide model
// caches. Each is made on first use in a context and registers its release here; the
// releases run while the context is still current, just before it ends (the window's
// destructor; the tests' shared context when a test makes a window of its own). A
// later context then makes its own objects instead of using names that the old
// context took with it. Main thread only, like the objects.
#pragma once

#include <functional>

namespace zorl {

// Runs once, at the end of the current context; a release that made nothing to
// release is harmless. The release may register no further releases.
void release_with_context(std::function<void()> release);

// Runs every registered release, in the reverse order of registration, and forgets
// them. The ending context must be current.
void release_context_objects();

} // namespace zorl
