// The clear that starts a 3D frame or an off-screen render: colour and depth, and
// the stencil with them.
//
// Nothing reads the stencil before the outline pass, which clears it again for
// every outlined drawable, so clearing it here changes no picture. It makes the
// clear cheap: depth and stencil share one buffer, and a clear of the depth alone
// must keep the stencil bits of every pixel, which a software rasteriser does pixel
// by pixel, where the whole buffer is otherwise filled at once. The stencil write
// mask is left as it is (the outline pass leaves it at 0xFF).
#pragma once

#include <GL/glew.h>

namespace zorl {

inline void clear_colour_depth_stencil() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); }

} // namespace zorl
