#include "engine/scene/detail/sky_shaders.h"

namespace zorl {

namespace {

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

const char* const sky_fragment_text = R"glsl(#version 330 core
in vec3 v_direction;

struct FogBank {
    int enabled;
    vec3 centre;
    float radius;
    float inner;
    float bottom;
    float top;
    float density;
    float billow;
    vec3 color;
    float spin;
};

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
uniform int u_fog_bank_count;
uniform sampler2D u_fog_noise;
uniform FogBank u_fog_banks[16];

out vec4 frag_color;

float hash(vec3 p)
{
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

// One noise cell is one unit of p; the picture repeats every 256 cells.
float fog_noise(vec2 p)
{
    return texture(u_fog_noise, p / 256.0).r;
}

// Darker and bluer low down and in thin parts, brighter at the top of thick billows.
vec3 fog_bank_shade(vec3 base, float h, float billows)
{
    float lit = clamp(0.15 + 0.95 * h - 0.9 * (billows - 0.55), 0.0, 1.0);
    return mix(base * vec3(0.36, 0.37, 0.43), base * 1.12, lit);
}

// Slow patches about seventy units across, slightly bluer or browner.
vec3 fog_bank_tint(vec3 p)
{
    float t = fog_noise((p.xz + vec2(0.4 * u_time, 0.0)) / 70.0);
    return mix(vec3(0.88, 0.93, 1.06), vec3(1.07, 1.0, 0.9), t);
}

// The colour of the bank seen along d (rgb) and how much it hides behind it (a).
vec4 fog_bank_cover(FogBank bank, vec3 d)
{
    vec3 eye = u_eye_position;
    float reach = 2.0 * bank.radius + length(eye.xz - bank.centre.xz);
    vec3 ray = d * reach;
    float floor_y = bank.centre.y + bank.bottom;
    float ceiling_y = bank.centre.y + bank.top;
    float t0 = 0.0;
    float t1 = 1.0;

    if (abs(ray.y) > 0.0001) {
        float tf = (floor_y - eye.y) / ray.y;
        float tc = (ceiling_y - eye.y) / ray.y;
        t0 = max(t0, min(tf, tc));
        t1 = min(t1, max(tf, tc));
    } else if (eye.y < floor_y || eye.y > ceiling_y) {
        return vec4(0.0);
    }

    vec2 o = eye.xz - bank.centre.xz;
    float a = dot(ray.xz, ray.xz);
    float b = 2.0 * dot(o, ray.xz);
    float c = dot(o, o) - bank.radius * bank.radius;
    if (a > 0.000001) {
        float disc = b * b - 4.0 * a * c;
        if (disc < 0.0)
            return vec4(0.0);
        float root = sqrt(disc);
        t0 = max(t0, (-b - root) / (2.0 * a));
        t1 = min(t1, (-b + root) / (2.0 * a));
        float hole = dot(o, o) - bank.inner * bank.inner;
        // From inside the hole the march starts where the look leaves it.
        if (bank.inner > 0.0 && hole < 0.0)
            t0 = max(t0, (-b + sqrt(b * b - 4.0 * a * hole)) / (2.0 * a));
    } else if (c > 0.0) {
        return vec4(0.0);
    }
    if (t1 <= t0)
        return vec4(0.0);

    float path = (t1 - t0) * length(ray);
    float steps = clamp(ceil(path / max(bank.billow * 0.16, 0.05)), 3.0, 10.0);
    float thickness = max(bank.top - bank.bottom, 0.001);
    float step_length = path / steps;
    vec2 drift = vec2(0.6, 0.25) * u_time * bank.billow / 38.0;
    // Kept within one turn so that a clock that has run for days loses no precision.
    float turned = mod(bank.spin * u_time, 6.2831853);
    float cs = cos(turned);
    float sn = sin(turned);

    float through = 1.0;
    vec3 colour = vec3(0.0);
    for (int i = 0; i < 10; ++i) {
        if (float(i) >= steps || through < 0.015)
            break;
        vec3 p = eye + ray * mix(t0, t1, (float(i) + 0.5) / steps);
        float h = (p.y - floor_y) / thickness;
        float body = smoothstep(0.0, 0.3, h) * (1.0 - smoothstep(0.5, 1.0, h));
        vec2 rel = p.xz - bank.centre.xz;
        float r = length(rel);
        float edge = (1.0 - smoothstep(0.65, 1.0, r / bank.radius)) *
                     smoothstep(bank.inner, bank.inner * 1.2 + 0.001, r);
        // Turned back about the centre, so the billows circle it; leaning with height.
        vec2 back = vec2(rel.x * cs + rel.y * sn, -rel.x * sn + rel.y * cs);
        vec2 q = bank.centre.xz + back + vec2(0.8 * p.y, -0.5 * p.y);
        float billows = 0.6 * fog_noise((q + drift) / bank.billow) +
                        0.4 * fog_noise((q - 1.5 * drift) / (0.37 * bank.billow));
        float thick = bank.density * body * edge * smoothstep(0.42, 0.72, billows) * 2.4 * step_length;
        float taken = 1.0 - exp(-thick);
        colour += through * taken * fog_bank_shade(bank.color, h, billows);
        through *= 1.0 - taken;
    }
    float hidden = 1.0 - through;
    colour *= fog_bank_tint(eye + ray * mix(t0, t1, 0.5));
    return vec4(colour / max(hidden, 0.0001), hidden);
}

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

    for (int i = 0; i < 16; ++i) {
        if (i >= u_fog_bank_count)
            break;
        if (u_fog_banks[i].enabled != 1)
            continue;
        vec4 cover = fog_bank_cover(u_fog_banks[i], d);
        colour = mix(colour, cover.rgb, cover.a);
    }

    frag_color = vec4(colour, 1.0);
}
)glsl";

} // namespace

const char* sky_vertex_source() { return sky_vertex_text; }
const char* sky_fragment_source() { return sky_fragment_text; }

} // namespace zorl
