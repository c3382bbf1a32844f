// The few OpenGL enum values that public engine headers need as defaults, so those
// headers need not include the GL loader. Each equals the GL constant of its name
// (engine/gpu/gl_constants.cpp checks them against GLEW's at compile time).
#pragma once

#include <cstdint>

namespace zorl::gl {

inline constexpr std::int32_t triangles = 0x0004;      // GL_TRIANGLES
inline constexpr std::int32_t front_and_back = 0x0408; // GL_FRONT_AND_BACK
inline constexpr std::int32_t point = 0x1B00;          // GL_POINT
inline constexpr std::int32_t line = 0x1B01;           // GL_LINE
inline constexpr std::int32_t fill = 0x1B02;           // GL_FILL

} // namespace zorl::gl
