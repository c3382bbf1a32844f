// The values of engine/gpu/gl_constants.h held against the GL loader's own.
#include "engine/gpu/gl_constants.h"

#include <GL/glew.h>

static_assert(zorl::gl::triangles == GL_TRIANGLES);
static_assert(zorl::gl::front_and_back == GL_FRONT_AND_BACK);
static_assert(zorl::gl::point == GL_POINT);
static_assert(zorl::gl::line == GL_LINE);
static_assert(zorl::gl::fill == GL_FILL);
