#version 330 core
// The lit program's vertex stage, for every mesh, model, terrain and grass draw (the
// shadow casters are placed by the depth program, which skins and instances alike).
//
// Placement: with u_skinning_enabled the weighted sum of up to four joint matrices
// of u_joint_matrices (at most 64), before the model matrix; with u_instanced the
// per-instance matrix of attributes 6 to 9 takes the place of u_model. u_waves
// lifts the surface in travelling waves (water).
//
// A variant that the renderer builds for a draw without skinning leaves the joints
// out (it defines ZORL_VARIANT without ZORL_SKINNING), one without water the waves
// (without ZORL_WAVES), one for a draw of a single instance the per-instance matrix
// (without ZORL_INSTANCED), which the software rasteriser would otherwise fetch for
// every vertex; built from this text alone the stage has all three. The fragment
// stage's features (its defines reach this stage too) say which outputs it reads.
//
// The surface's and the sun's values, the same for every vertex of a draw, are read
// here and handed to the fragment stage as flat values: the sun's light on the
// material (which the draw list works out once a draw, draw_list::set_surface), the
// way towards it, the material's colours, shininess, opacity and fog limit, and the
// switches. A software rasteriser pays for each uniform a pixel reads about as much
// as for the rest of its lighting. The way to the eye is handed on as it is, eye
// minus position, which is linear across a triangle; the fragment stage finds the
// position from it.
//
// The rasteriser sets up every output for every triangle and interpolates it for
// every pixel, so a variant hands on only what its fragment stage reads (the same
// defines reach both stages), and the flat scalars ride in the spare fourth
// components of the flat colours. Built from this text alone the stage hands on
// everything. The opacity, the material's diffuse colour, the texture switch and the
// texture coordinates go under their own names in every variant (below).
#ifndef ZORL_VARIANT
#define ZORL_SKINNING
#define ZORL_WAVES
#define ZORL_INSTANCED
#endif

layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec3 a_colour;
layout(location = 3) in vec2 a_uv;
layout(location = 4) in vec4 a_joints;
layout(location = 5) in vec4 a_weights;
layout(location = 6) in mat4 a_instance_model;

uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_projection;
uniform mat4 u_light_space;
uniform int u_skinning_enabled;
uniform mat4 u_joint_matrices[64];
uniform int u_instanced;
uniform float u_waves;
uniform float u_time;

// As the fragment stage declares it.
struct Material {
    vec3 ambient;
    vec3 diffuse;
    vec3 specular;
    float shininess;
    float dissolve;
    int accept_light;
    float fog_limit;
};

uniform vec3 u_eye_position;
uniform Material u_material;
uniform int u_point_lighting_enabled;
uniform int u_texture_enabled;
uniform vec3 u_sun_ambient;
uniform vec3 u_sun_diffuse;
uniform vec3 u_sun_specular;
uniform vec3 u_to_sun;

#define ZORL_HANDED out
#include "zorl/lit_interface.glsl"
// For fragment stages of other programs on this stage (a flat one drawn in the lit
// one's place), which read these whatever the features: the lit fragment stage reads
// none of them that its features leave out, and the linker drops an output that no
// fragment stage reads.
#if !defined(ZORL_TEXTURE) && !defined(ZORL_TERRAIN)
out vec2 v_uv;
#endif
#ifndef ZORL_TEXTURE
flat out int v_textured;
#endif
#ifndef ZORL_POINT_LIGHTS
flat out vec3 v_material_diffuse;
#endif
flat out float v_opacity;
// The renderer's depth pass draws opaque surfaces with this stage alone (and a
// fragment stage that writes nothing) before they are shaded: both programs must
// place every vertex exactly alike.
invariant gl_Position;

#ifdef ZORL_SKINNING
mat4 skin_matrix()
{
    float total = a_weights.x + a_weights.y + a_weights.z + a_weights.w;
    if (total <= 0.0001)
        return mat4(1.0);
    ivec4 joint = clamp(ivec4(a_joints + 0.5), ivec4(0), ivec4(63));
    return a_weights.x * u_joint_matrices[joint.x] + a_weights.y * u_joint_matrices[joint.y] +
           a_weights.z * u_joint_matrices[joint.z] + a_weights.w * u_joint_matrices[joint.w];
}
#endif

void main()
{
#ifdef ZORL_INSTANCED
    mat4 model = u_instanced == 1 ? a_instance_model : u_model;
#else
    mat4 model = u_model;
#endif
    vec4 local = vec4(a_position, 1.0);
    vec3 normal = a_normal;
#ifdef ZORL_SKINNING
    if (u_skinning_enabled == 1) {
        mat4 skin = skin_matrix();
        local = skin * local;
        normal = mat3(skin) * normal;
    }
#endif

    vec4 world = model * local;
    vec3 world_normal = mat3(model) * normal;
#ifdef ZORL_WAVES
    if (u_waves > 0.0) {
        float phase_x = world.x * 0.35 + u_time * 1.3;
        float phase_z = world.z * 0.27 + u_time * 0.9;
        world.y += u_waves * (sin(phase_x) + cos(phase_z)) * 0.5;
        // The slope of the same waves tilts the normal.
        vec3 slope = vec3(-u_waves * 0.5 * 0.35 * cos(phase_x), 0.0, u_waves * 0.5 * 0.27 * sin(phase_z));
        world_normal = normalize(world_normal) + slope;
    }
#endif

    v_sun_ambient_opacity = vec4(u_sun_ambient, u_material.dissolve);
#ifdef ZORL_HANDS_FOG_LIMIT
    v_sun_diffuse_fog = vec4(u_sun_diffuse, clamp(u_material.fog_limit, 0.0, 1.0));
#else
    v_sun_diffuse_fog = vec4(u_sun_diffuse, 0.0);
#endif
    v_to_sun_lit = vec4(u_to_sun, u_point_lighting_enabled == 0 ? 0.0 : 1.0);
#ifdef ZORL_SPECULAR
    v_sun_specular_shininess = vec4(u_sun_specular, max(u_material.shininess, 1.0));
#endif
    v_textured = u_texture_enabled;
    v_material_diffuse = u_material.diffuse;
    v_opacity = u_material.dissolve;
#ifdef ZORL_POINT_LIGHTS
    v_material_ambient = u_material.ambient;
#ifdef ZORL_SPECULAR
    v_material_specular = u_material.specular;
#endif
#endif

    v_normal = world_normal;
    v_colour = a_colour;
    v_uv = a_uv;
#ifdef ZORL_HANDS_TO_EYE
    v_to_eye = u_eye_position - world.xyz;
#endif
#ifdef ZORL_SHADOWS
    v_light_space_position = u_light_space * world;
#endif
#ifdef ZORL_LIT_BY_VERTEX
    // As the fragment stage lights a pixel without any feature: the same normal at
    // the three corners of a triangle is the same at each of its pixels, and the
    // light then scales the interpolated vertex colour alike.
    float normal_length_squared = dot(world_normal, world_normal);
    vec3 unit_normal = normal_length_squared > 0.00000001 ? world_normal * inversesqrt(normal_length_squared)
                                                          : vec3(0.0, 1.0, 0.0);
    v_lit = vec4(u_sun_ambient * a_colour + u_sun_diffuse * max(dot(unit_normal, u_to_sun), 0.0) * a_colour,
                 u_material.dissolve);
#endif
    gl_Position = u_projection * (u_view * world);
}
