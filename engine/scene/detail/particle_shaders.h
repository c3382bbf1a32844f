// The GLSL 330 text of the particle program that every zorl::particle_emitter
// draws with. The stages keep no particle state: each instance of the quad works
// out its own place, size, colour and fade from its instance number, a hash of it,
// the emitter's clock and the emitter's uniforms.
#pragma once

namespace zorl {

// Attribute 0 "a_corner" (vec2, the quad corner at +-0.5).
const char* particle_vertex_source();
const char* particle_fragment_source();

} // namespace zorl
