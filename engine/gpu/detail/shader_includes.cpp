/*
 * Holds two pieces of GLSL as string literals and looks them up by name. In the fog text,
 * through_fog_banks takes the banks in array order and blends each one's cover over the colour so
 * far; fog_bank_cover cuts the look to the bank's height and ring, marches what is left and
 * returns colour and opacity. The interface text is declarations alone, chosen by the preprocessor
 * from the variant's defines. Neither text has a #version line, which GLSL wants ahead of other
 * code, so the including source must bring its own.
 */
#include "engine/gpu/detail/shader_includes.h"

namespace zorl {

namespace {

// Each bank is a ring of fog (an outer radius, an inner one that may be 0) between a
// bottom and a top height about its centre. A look is marched through the part of it
// inside the bank, in 3 to 10 steps, each taking the light that the billows' density
// there lets through; the billows are two octaves of the noise picture, drifting and
// circling the centre as time goes.
const char* const fog_banks_text = R"glsl(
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

uniform int u_fog_bank_count;
uniform FogBank u_fog_banks[16];
uniform sampler2D u_fog_noise;

// One noise cell is one unit of p; the picture repeats every 256 cells.
float fog_noise(vec2 p) { return texture(u_fog_noise, p / 256.0).r; }

// Darker and bluer low down and in thin parts, brighter at the top of thick billows.
vec3 fog_bank_shade(vec3 base, float h, float billows)
{
    float lit = clamp(0.15 + 0.95 * h - 0.9 * (billows - 0.55), 0.0, 1.0);
    return mix(base * vec3(0.36, 0.37, 0.43), base * 1.12, lit);
}

// Slow patches about seventy units across, slightly bluer or browner.
vec3 fog_bank_tint(vec3 p, float time)
{
    float t = fog_noise((p.xz + vec2(0.4 * time, 0.0)) / 70.0);
    return mix(vec3(0.88, 0.93, 1.06), vec3(1.07, 1.0, 0.9), t);
}

// The colour of the bank seen along eye .. eye + ray (rgb) and how much of what lies
// behind it it hides (a).
vec4 fog_bank_cover(FogBank bank, vec3 eye, vec3 ray, float time)
{
    float bottom_y = bank.centre.y + bank.bottom;
    float top_y = bank.centre.y + bank.top;
    float t0 = 0.0;
    float t1 = 1.0;
    if (abs(ray.y) > 0.0001) {
        float tb = (bottom_y - eye.y) / ray.y;
        float tt = (top_y - eye.y) / ray.y;
        t0 = max(t0, min(tb, tt));
        t1 = min(t1, max(tb, tt));
    } else if (eye.y < bottom_y || eye.y > top_y) {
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
    vec2 drift = vec2(0.6, 0.25) * time * bank.billow / 38.0;
    // Kept within one turn so that a clock that has run for days loses no precision.
    float turned = mod(bank.spin * time, 6.2831853);
    float cs = cos(turned);
    float sn = sin(turned);

    float through = 1.0;
    vec3 colour = vec3(0.0);
    for (int i = 0; i < 10; ++i) {
        if (float(i) >= steps || through < 0.015)
            break;
        vec3 p = eye + ray * mix(t0, t1, (float(i) + 0.5) / steps);
        float h = (p.y - bottom_y) / thickness;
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
    colour *= fog_bank_tint(eye + ray * mix(t0, t1, 0.5), time);
    return vec4(colour / max(hidden, 0.0001), hidden);
}

vec3 through_fog_banks(vec3 colour, vec3 eye, vec3 look, float time, float limit, bool to_the_sky)
{
    for (int i = 0; i < 16; ++i) {
        if (i >= u_fog_bank_count)
            break;
        if (u_fog_banks[i].enabled != 1)
            continue;
        FogBank bank = u_fog_banks[i];
        // Towards the sky: far enough to pass through the whole bank from the eye.
        vec3 ray = to_the_sky ? look * (2.0 * bank.radius + length(eye.xz - bank.centre.xz)) : look;
        vec4 cover = fog_bank_cover(bank, eye, ray, time);
        colour = mix(colour, cover.rgb, cover.a * limit);
    }
    return colour;
}
)glsl";

// What the lit program's vertex stage hands its fragment stage: only what the
// variant's features read, since the rasteriser sets up every output for every
// triangle and interpolates it for every pixel; the flat scalars ride in the spare
// fourth components of the flat colours.
const char* const lit_interface_text = R"glsl(
// The feature defines of a variant reach both stages; built from its text alone the
// program has every feature.
#ifndef ZORL_VARIANT
#define ZORL_POINT_LIGHTS
#define ZORL_FOG_BANKS
#define ZORL_SHADOWS
#define ZORL_DISTANCE_FOG
#define ZORL_TERRAIN
#define ZORL_TEXTURE
#define ZORL_SHEEN
#define ZORL_SPECULAR
#endif
#if defined(ZORL_SPECULAR) || defined(ZORL_POINT_LIGHTS) || defined(ZORL_SHEEN) || defined(ZORL_DISTANCE_FOG) || \
    defined(ZORL_FOG_BANKS)
#define ZORL_HANDS_TO_EYE
#endif
#if defined(ZORL_DISTANCE_FOG) || defined(ZORL_FOG_BANKS)
#define ZORL_HANDS_FOG_LIMIT
#endif

ZORL_HANDED vec3 v_normal;
ZORL_HANDED vec3 v_colour;
#if defined(ZORL_TEXTURE) || defined(ZORL_TERRAIN)
ZORL_HANDED vec2 v_uv;
#endif
#ifdef ZORL_SHADOWS
ZORL_HANDED vec4 v_light_space_position;
#endif
#ifdef ZORL_LIT_BY_VERTEX
// The vertex colour lit by the sun and the material's dissolve, for a variant with no
// other feature whose triangles each have one normal: the fragment stage writes it as
// it comes.
ZORL_HANDED vec4 v_lit;
#endif
#ifdef ZORL_HANDS_TO_EYE
ZORL_HANDED vec3 v_to_eye; // eye minus position
#endif
// The sun's light on the material: its ambient times the material's ambient, its
// diffuse times its colour times the material's diffuse, its specular times its colour
// times the material's specular; all three 0 without the sun. An unlit draw's colour
// is the surface's times the material's diffuse, which it takes as its ambient.
flat ZORL_HANDED vec4 v_sun_ambient_opacity; // w: the material's dissolve
flat ZORL_HANDED vec4 v_sun_diffuse_fog;     // w: the fog limit, 0..1 (0 without fog)
flat ZORL_HANDED vec4 v_to_sun_lit;          // unit, straight up for a sun without a
                                             // direction; w 1 when the point lights add
#ifdef ZORL_SPECULAR
flat ZORL_HANDED vec4 v_sun_specular_shininess; // w: shininess, at least 1
#endif
#ifdef ZORL_TEXTURE
flat ZORL_HANDED int v_textured;
#endif
#ifdef ZORL_POINT_LIGHTS
// The material's own colours, for the point lights.
flat ZORL_HANDED vec3 v_material_ambient;
flat ZORL_HANDED vec3 v_material_diffuse;
#ifdef ZORL_SPECULAR
flat ZORL_HANDED vec3 v_material_specular;
#endif
#endif
)glsl";

} // namespace

// The match is on the whole name, case and the "zorl/" prefix included, so "fog_banks.glsl" alone
// finds nothing. The result points at a string literal: it lives as long as the process, is shared
// by every caller and must not be freed. A new text needs its own branch here. Nothing is written,
// so calls may come from several threads at once.
const char* shader_include(std::string_view name)
{
    // The march works in fractions of the look, 0 at the eye and 1 at its end, and each clip can
    // only narrow t0 to t1; an empty span returns zero cover. With billow 38 and 30 units inside
    // the bank, a step aims at 38 * 0.16 = 6.08 units, so ceil(4.93) gives 5 steps of 6. Light is
    // gathered front to back and the march stops once less than 0.015 gets through. The colour is
    // divided by the hidden share at the end because the caller's mix multiplies by it again. The
    // 16 in the loop must match the array's size.
    if (name == "zorl/fog_banks.glsl")
        return fog_banks_text;
    // Both stages must include this under the same defines, or their inputs and outputs stop
    // matching. The defines, ZORL_HANDED among them, have to stand before the include, since the
    // preprocessor reads in order. A variant with only ZORL_DISTANCE_FOG gets v_to_eye and the fog
    // limit's define but no v_uv, shadow position or material colours; v_material_specular needs
    // both point lights and specular. ZORL_LIT_BY_VERTEX is not among the defaults, so v_lit
    // exists only where it is defined explicitly. v_textured must stay flat: GLSL does not
    // interpolate integers.
    if (name == "zorl/lit_interface.glsl")
        return lit_interface_text;
    // An unknown name, the empty one included, ends here. Test the result before making a
    // std::string or string_view of it, since neither may be built from a null pointer.
    return nullptr;
}

} // namespace zorl
