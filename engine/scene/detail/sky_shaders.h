// The GLSL 330 text of the sky program: the vertex stage puts the sky box at the
// far plane around the eye, the fragment stage colours each direction of view and
// marches the fog banks along it. Used by zorl::sky.
#pragma once

namespace zorl {

// Attribute 0 is the vertex position (vec3).
const char* sky_vertex_source();
const char* sky_fragment_source();

} // namespace zorl
