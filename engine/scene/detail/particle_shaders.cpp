/*
 * Holds the GLSL sources that animate particles entirely on the GPU, with no particle state kept
 * between frames. The vertex stage derives each instance's random numbers from its index and its
 * age from u_time, lets a formula chosen by u_style give a local position and size, moves that
 * into the world and spreads a camera-facing quad around it. Age, corner and a random tone pass on
 * to the fragment stage, which shapes, fades and colours the quad. Several styles have branches in
 * both sources, so a change to one of them means checking the other.
 */
#include "engine/scene/detail/particle_shaders.h"

namespace zorl {

namespace {

// Styles: 0 flame, 1 cloud, 2 spark (and every value not listed), 3 falling,
// 4 swirl, 5 bolt, 6 arc, 7 orbit, 8 vortex, 9 mist, 10 converge, 11 coil, 12 wave.
// The hash uses sin of large arguments, so particles differ a little from one GPU
// to another; nothing may depend on its exact bits.
const char* const particle_vertex_text = R"glsl(#version 330 core
layout(location = 0) in vec2 a_corner;

uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_projection;
uniform float u_time;
uniform float u_lifetime;
uniform float u_speed;
uniform float u_size;
uniform float u_radius;
uniform vec3 u_span;
uniform vec4 u_path[12];
uniform int u_path_count;
uniform int u_count;
uniform int u_style;
uniform int u_once;
uniform float u_births;

out float v_age;
out vec2 v_corner;
out float v_tone;

const float PI = 3.14159265;
const float TWO_PI = 6.2831853;

vec3 hash3(float n)
{
    return fract(sin(vec3(n, n + 17.13, n + 41.71)) * vec3(43758.5453, 22578.1459, 19642.3491));
}

vec2 rotated(vec2 p, float turn)
{
    float c = cos(turn);
    float s = sin(turn);
    return vec2(p.x * c - p.y * s, p.x * s + p.y * c);
}

void main()
{
    float i = float(gl_InstanceID);
    float T = u_time;
    float L = u_lifetime;
    float S = u_speed;
    float R = u_radius;
    float N = float(max(u_count, 1));
    bool once = u_once == 1;

    vec3 r = hash3(i);
    float phase = i / N;
    float age;
    if (once) {
        age = (T - phase * u_births) / L;
        if (age < 0.0 || age >= 1.0) {
            gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
            v_age = 1.0;
            v_corner = vec2(1.0, 1.0);
            v_tone = 0.0;
            return;
        }
    } else {
        age = fract(T / L + phase);
    }
    float seconds = age * L;
    float eased = 1.0 - (1.0 - age) * (1.0 - age);
    float angle = r.x * TWO_PI;
    vec2 around = vec2(cos(angle), sin(angle));
    float size = u_size;
    float where = fract(r.z + phase);
    vec3 local;

    if (u_style == 0) {
        float wobble = sin(T * 3.1 + i) * 0.12 * age;
        float spread = R * (0.35 + r.y * 0.65);
        local = vec3(around.x * spread + wobble, seconds * S, around.y * spread);
        size *= (0.45 + r.z * 0.55) * (1.0 - age * 0.75);
    } else if (u_style == 1) {
        float out_ = R * (0.3 + r.y * 0.7) + seconds * S * 0.5;
        local = vec3(around.x * out_, (r.y - 0.65) * seconds * S * 0.6, around.y * out_);
        size *= (0.6 + r.z * 0.8) * (1.0 - age * 0.3);
    } else if (u_style == 3) {
        float spread = R * sqrt(r.y);
        float sway = sin(seconds * 2.3 + r.z * 6.283) * R * 0.06;
        local = vec3(around.x * spread + sway, R * 1.5 - seconds * S, around.y * spread);
        size *= 0.5 + r.z * 0.6;
    } else if (u_style == 4) {
        float out_ = R * (once ? eased : age);
        float turn = age * 2.4 + r.z * 6.283;
        vec2 spun = rotated(around, turn);
        local = vec3(spun.x * out_, (0.15 + r.y * 0.85) * R * 0.35 * age, spun.y * out_);
        size *= (0.5 + r.z * 0.7) * (1.0 - age * 0.6);
    } else if (u_style == 5) {
        local = vec3(around.x * R * 0.05 + R * 0.07 * (r.y - 0.5), R * 1.6 - seconds * S, around.y * R * 0.05);
        size *= (0.4 + r.z * 0.5) * (0.35 + age * 0.65);
    } else if (u_style == 6) {
        // One crooked strike a lifetime, shared by every particle.
        age = fract(T / L);
        float strike = floor(T / L);
        float t = fract(r.z * 7.31 + r.y);
        if (u_path_count > 1) {
            float legs = 14.0;
            float k = floor(t * legs);
            float along = fract(t * legs);
            vec3 c = (hash3(strike * 13.0 + k) - 0.5) * R * min(1.0, min(k, legs - k));
            vec3 d = (hash3(strike * 13.0 + k + 1.0) - 0.5) * R * min(1.0, min(k + 1.0, legs - k - 1.0));
            local = mix(c, d, along);
            where = (k + along) / legs;
        } else {
            float legs = 6.0;
            float k = floor(t * legs);
            float along = fract(t * legs);
            vec2 a = (hash3(strike * 13.0 + k).xy - 0.5) * R * 0.9 * min(k, legs - k) / 3.0;
            vec2 b = (hash3(strike * 13.0 + k + 1.0).xy - 0.5) * R * 0.9 * min(k + 1.0, legs - k - 1.0) / 3.0;
            vec2 sideways = mix(a, b, along);
            float height = R * 1.5 * (1.0 - (k + along) / legs);
            local = vec3(sideways.x, height, sideways.y);
        }
        // S is the chance of a strike in this lifetime. Strictly above the hash: the
        // first strike's hash is exactly 0, and with >= a chance of 0 would strike then.
        float strikes = S > hash3(strike * 3.7).x ? 1.0 : 0.0;
        size *= (0.55 + r.x * 0.45) * strikes;
    } else if (u_style == 7) {
        float slot = i / N * TWO_PI;
        float turn = T * S + slot;
        float bob = sin(T * 3.0 + slot * 2.0) * R * 0.15;
        local = vec3(cos(turn) * R, bob, sin(turn) * R);
        age = 0.1 + 0.1 * sin(T * 7.0 + i * 2.3);
        size *= 0.85 + 0.25 * sin(T * 6.0 + i * 1.7);
    } else if (u_style == 8) {
        float ring = R * (0.45 + 0.55 * age) * (0.8 + r.y * 0.4);
        float turn = angle + T * S + age * 3.5;
        local = vec3(cos(turn) * ring, age * R * 1.1 + r.z * 0.15, sin(turn) * ring);
        size *= (0.5 + r.z * 0.6) * (1.0 - age * 0.45);
    } else if (u_style == 9) {
        float turn = angle + seconds * S;
        float ring = R * (0.8 + r.y * 0.4);
        local = vec3(cos(turn) * ring, (r.z - 0.5) * R * 2.2 + seconds * R * 0.12, sin(turn) * ring);
        size *= (0.7 + r.z * 0.6) * (0.8 + age * 0.5);
    } else if (u_style == 10) {
        vec3 from = normalize(vec3(around.x, (r.y - 0.25) * 1.5, around.y));
        float left = 1.0 - age * age;
        float turn = age * S * (r.z > 0.5 ? 1.0 : -1.0);
        vec2 spun = rotated(from.xz, turn);
        local = vec3(spun.x, from.y, spun.y) * R * (0.75 + r.z * 0.25) * left;
        size *= (0.45 + r.z * 0.5) * (0.6 + age * 0.6);
    } else if (u_style == 11) {
        float strand = mod(i, 2.0) * PI;
        float turn = T * S + strand + (r.x - 0.5) * 0.5 - age * 5.0;
        float ring = R * (0.85 + 0.3 * r.y) * (1.0 - 0.35 * age);
        local = vec3(cos(turn) * ring, -age * R * 7.0, sin(turn) * ring);
        size *= (0.6 + r.z * 0.5) * (1.0 - age * 0.55);
    } else if (u_style == 12) {
        float out_ = R * (once ? eased : age) * (0.9 + 0.1 * r.y);
        float lick = S * r.z * (0.5 + 0.5 * sin(T * 9.0 + i * 1.7)) * sin(age * PI);
        local = vec3(around.x * out_, lick, around.y * out_);
        size *= (0.55 + r.z * 0.6) * (0.7 + age * 0.6);
    } else {
        float reach = once ? eased * L * S * 1.6 : seconds * S * 2.2;
        float up = (r.y - 0.4) * 1.6;
        local = normalize(vec3(around.x, up, around.y)) * (R * (0.25 + r.z * 0.75) + reach);
        size *= (0.25 + r.z * 0.4) * (1.0 - age) * (1.0 - age);
    }

    vec3 centre = (u_model * vec4(local, 1.0)).xyz;
    // Span and path are world offsets: the model's rotation and scale do not apply.
    if (u_path_count > 1) {
        vec3 on_path = u_path[0].xyz;
        for (int j = 1; j < 12; ++j) {
            if (j >= u_path_count)
                break;
            on_path = u_path[j].xyz;
            if (u_path[j].w >= where) {
                float w0 = u_path[j - 1].w;
                float f = clamp((where - w0) / max(u_path[j].w - w0, 0.00001), 0.0, 1.0);
                on_path = mix(u_path[j - 1].xyz, u_path[j].xyz, f);
                break;
            }
        }
        centre += on_path;
    } else {
        centre += u_span * where;
    }

    vec3 right = vec3(u_view[0][0], u_view[1][0], u_view[2][0]);
    vec3 up = vec3(u_view[0][1], u_view[1][1], u_view[2][1]);
    vec3 world = centre + (right * a_corner.x + up * a_corner.y) * size;
    gl_Position = u_projection * u_view * vec4(world, 1.0);
    v_age = age;
    v_corner = a_corner;
    v_tone = r.y;
}
)glsl";

// The quad's corner coordinate becomes a soft disc: brightness is 1 at the centre, 0.25 halfway
// and 0 at distance 0.5, so the quad's corners are discarded. For the star, a point a quarter of
// the way along an arm gets about 0.85 from the star term, while the dimmed disc adds only about
// 0.2 there and fills the gaps between the arms. Life normally falls in a straight line with age;
// style 9 starts and ends at 0, style 10 fades in until 0.45 and out from 0.9, and style 12 holds
// full strength until 0.65.
const char* const particle_fragment_text = R"glsl(#version 330 core
in float v_age;
in vec2 v_corner;
in float v_tone;

uniform vec3 u_born;
uniform vec3 u_dying;
uniform float u_intensity;
uniform int u_style;
uniform int u_dark;

out vec4 frag_color;

const float PI = 3.14159265;

void main()
{
    float q = length(v_corner) * 2.0;
    float fall = clamp(1.0 - q, 0.0, 1.0);
    fall *= fall;
    if (u_style == 7) {
        // A four-pointed star whose arms end at the edge midpoints.
        vec2 c = abs(v_corner * 2.0);
        float star = clamp(1.0 - (pow(c.x, 0.55) + pow(c.y, 0.55)), 0.0, 1.0);
        fall = max(star * 1.6, fall * 0.35);
    }
    if (fall <= 0.001)
        discard;

    float life = 1.0 - v_age;
    if (u_style == 9)
        life = sin(v_age * PI);
    else if (u_style == 10)
        life = smoothstep(0.0, 0.45, v_age) * (1.0 - smoothstep(0.9, 1.0, v_age));
    else if (u_style == 12)
        life = 1.0 - smoothstep(0.65, 1.0, v_age);

    vec3 colour = mix(u_born, u_dying, v_age);
    if (u_style == 9)
        colour *= mix(vec3(0.85, 0.95, 1.25), vec3(1.15, 0.88, 1.2), v_tone) * mix(0.6, 1.45, fract(v_tone * 7.31));

    if (u_dark == 1)
        frag_color = vec4(colour, fall * life * u_intensity);
    else
        frag_color = vec4(colour * u_intensity, fall * life * life);
}
)glsl";

} // namespace

// Meant for instanced drawing, with u_count as the number of instances and u_lifetime above 0,
// since ages divide by it. Looping effects spread the ages evenly: with 4 particles, a lifetime of
// 2 and time 1, instance 1 has age 0.75. With u_once set, births are staggered over u_births
// instead: for 4 particles and births of 1, instance 2 lives from 0.5 to 2.5. Outside its life all
// its corners land on one point beyond the clip volume, so nothing is drawn. Path entries carry in
// w their fraction along the path, which must ascend for the search to find the right leg; at most
// 12 are read.
const char* particle_vertex_source() { return particle_vertex_text; }
const char* particle_fragment_source() { return particle_fragment_text; }

} // namespace zorl
