/*
 * Paints the sky box with a vertex and a fragment stage. The box position becomes a direction of
 * view, which picks a gradient colour; stars and then the sun are added to it, and the fog banks
 * go over the sum last so that they can cover both. The fragment text holds an #include, which
 * core GLSL 330 lacks, so that line must be replaced by the fog source before compiling.
 */
#include "engine/scene/detail/sky_shaders.h"

namespace zorl {

namespace {

// With z equal to w the depth is 1 after the divide, so against a buffer cleared to 1 the depth
// test must accept equal values.
const char* const sky_vertex_text = R"glsl(#version 330 core
layout(location = 0) in vec3 a_position;

uniform mat4 u_view_rotation;
uniform mat4 u_projection;

out vec3 v_direction;

void main()
{
    v_direction = a_position;
    vec4 clip = u_projection * u_view_rotation * vec4(a_position, 1.0);
    // z = w: every sky pixel lies at the far plane, behind whatever was drawn.
    gl_Position = clip.xyww;
}
)glsl";

// u_sun_direction must have length 1, since its dot product with d is compared with cosines. A
// u_sun_glow of 0.5 gives exponent 309; a larger one lowers it and widens the glow.
const char* const sky_fragment_text = R"glsl(#version 330 core
in vec3 v_direction;

uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform float u_horizon_falloff;
uniform vec3 u_sun_direction;
uniform vec3 u_sun_color;
uniform float u_sun_cos_outer;
uniform float u_sun_cos_inner;
uniform float u_sun_glow;
uniform float u_stars;
uniform float u_time;
uniform vec3 u_eye_position;

out vec4 frag_color;

float hash(vec3 p)
{
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

// The banks' uniforms (u_fog_bank_count, u_fog_banks, u_fog_noise) and their march,
// shared with the lit program.
#include "zorl/fog_banks.glsl"

void main()
{
    vec3 d = normalize(v_direction);
    float up = d.y;

    vec3 colour;
    if (up >= 0.0)
        colour = mix(u_horizon, u_zenith, pow(up, u_horizon_falloff));
    else
        colour = mix(u_horizon, u_ground, smoothstep(0.0, 0.25, -up));

    if (u_stars > 0.0 && up > 0.0) {
        float h = hash(floor(d * 300.0));
        if (h > 0.9975) {
            float twinkle = 0.75 + 0.25 * sin(u_time * (1.0 + 3.0 * h) + 40.0 * h);
            colour += vec3(u_stars * twinkle * smoothstep(0.0, 0.2, up));
        }
    }

    float toward = dot(d, u_sun_direction);
    float disc = smoothstep(u_sun_cos_outer, u_sun_cos_inner, toward);
    float exponent = mix(600.0, 18.0, clamp(u_sun_glow, 0.0, 1.0));
    float facing = max(toward, 0.0);
    float glow = u_sun_glow * pow(facing, exponent);
    float halo = u_sun_glow * 0.35 * facing * facing * facing * (1.0 - clamp(up, 0.0, 1.0));
    colour += u_sun_color * (2.5 * disc + glow + halo);

    colour = through_fog_banks(colour, u_eye_position, d, u_time, 1.0, true);

    frag_color = vec4(colour, 1.0);
}
)glsl";

} // namespace

const char* sky_vertex_source() { return sky_vertex_text; }
const char* sky_fragment_source() { return sky_fragment_text; }

} // namespace zorl
