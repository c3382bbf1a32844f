// The lit program's surface colour without its light: vertex colour, texture and the
// material's diffuse colour and opacity, read from the lit vertex stage's outputs
// under their own names. A program of the lit vertex stage and this fragment stage,
// drawn in the lit program's place, shows what the frame's lighting, shadows and fog
// cost; the lit program's tests hold that every variant hands it what it reads.
#pragma once

namespace zorl::test {

inline const char* const flat_fragment = R"(#version 330 core
in vec3 v_colour;
in vec2 v_uv;
flat in int v_textured;
flat in vec3 v_material_diffuse;
flat in float v_opacity;
uniform sampler2D u_texture_0;
out vec4 frag_colour;
void main()
{
    vec4 texel = v_textured == 1 ? texture(u_texture_0, v_uv) : vec4(1.0);
    frag_colour = vec4(v_colour * texel.rgb * v_material_diffuse, texel.a * v_opacity);
}
)";

} // namespace zorl::test
