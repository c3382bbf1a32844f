// GLSL text that more than one program shares, built into the engine: a source that
// holds the line #include "<name>" gets the text of that name in its place when a
// zorl::shader keeps it (shader.cpp). The lit program's fragment stage (a shader
// file) and the sky's (built in) both include the fog banks' march from here, and
// the lit program's two stages what one hands the other.
#pragma once

#include <string_view>

namespace zorl {

// The text of that name, or null for a name the engine does not have.
//
// "zorl/fog_banks.glsl": the fog banks of the frame and what they hide of a look. It
// declares the FogBank struct, "u_fog_bank_count", "u_fog_banks" (16) and the noise
// picture "u_fog_noise", and gives through_fog_banks (below); the includer declares
// none of these itself.
//   vec3 through_fog_banks(vec3 colour, vec3 eye, vec3 look, float time, float limit,
//                          bool to_the_sky)
// is the colour seen from the eye along the look through every enabled bank, each
// hiding what it covers times limit; the look ends at a surface (eye + look), or,
// to_the_sky, is a unit direction that each bank's march follows until past it.
//
// "zorl/lit_interface.glsl": the lit program's outputs of its vertex stage, which
// are its fragment stage's inputs, as the variant's features (ZORL_POINT_LIGHTS,
// ZORL_FOG_BANKS, ZORL_SHADOWS, ZORL_DISTANCE_FOG, ZORL_TERRAIN, ZORL_TEXTURE,
// ZORL_SHEEN, ZORL_SPECULAR; all of them without ZORL_VARIANT) read them. The
// includer defines ZORL_HANDED first: out in the vertex stage, in in the fragment
// stage.
const char* shader_include(std::string_view name);

} // namespace zorl
