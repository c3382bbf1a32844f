#version 330 core
// The lit program's vertex stage, for every mesh, model, terrain and grass draw (the
// shadow casters are placed by the depth program, which skins and instances alike).
//
// Placement: with u_skinning_enabled the weighted sum of up to four joint matrices
// of u_joint_matrices (at most 64), before the model matrix; with u_instanced the
// per-instance matrix of attributes 6 to 9 takes the place of u_model. u_waves
// lifts the surface in travelling waves (water).
//
// A variant that the renderer builds for a frame without skinned draws leaves the
// joints out (it defines ZORL_VARIANT without ZORL_SKINNING), one for a frame without
// water the waves (without ZORL_WAVES); built from this text alone the stage has both.
//
// The surface's and the sun's values, the same for every vertex of a draw, are read
// here and handed to the fragment stage as flat values: the sun's light on the
// material (which the draw list works out once a draw, draw_list::set_surface), the
// way towards it, the material's colours, shininess, opacity and fog limit, and the
// switches. A software rasteriser pays for each uniform a pixel reads about as much
// as for the rest of its lighting. The way to the eye is handed on as it is, eye
// minus position, which is linear across a triangle.
#ifndef ZORL_VARIANT
#define ZORL_SKINNING
#define ZORL_WAVES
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

out vec3 v_world_position;
out vec3 v_normal;
out vec3 v_colour;
out vec2 v_uv;
out vec4 v_light_space_position;
out vec3 v_to_eye; // eye minus position
// The sun's light on the material: its ambient times the material's ambient, its
// diffuse times its colour times the material's diffuse, its specular times its colour
// times the material's specular; all three 0 without the sun. An unlit draw's colour
// is the surface's times the material's diffuse, which it takes as its ambient.
flat out vec3 v_sun_ambient;
flat out vec3 v_sun_diffuse;
flat out vec3 v_sun_specular;
flat out vec3 v_to_sun; // unit, straight up for a sun without a direction
flat out float v_shininess; // at least 1
flat out float v_opacity;   // the material's dissolve
flat out float v_fog_limit; // 0..1
flat out int v_lit;         // point lighting on: the point lights add theirs
flat out int v_textured;
// The material's own colours, for the point lights.
flat out vec3 v_material_ambient;
flat out vec3 v_material_diffuse;
flat out vec3 v_material_specular;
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
    mat4 model = u_instanced == 1 ? a_instance_model : u_model;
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

    v_lit = u_point_lighting_enabled == 0 ? 0 : 1;
    v_sun_ambient = u_sun_ambient;
    v_sun_diffuse = u_sun_diffuse;
    v_sun_specular = u_sun_specular;
    v_to_sun = u_to_sun;
    v_shininess = max(u_material.shininess, 1.0);
    v_opacity = u_material.dissolve;
    v_fog_limit = clamp(u_material.fog_limit, 0.0, 1.0);
    v_textured = u_texture_enabled;
    v_material_ambient = u_material.ambient;
    v_material_diffuse = u_material.diffuse;
    v_material_specular = u_material.specular;

    v_world_position = world.xyz;
    v_to_eye = u_eye_position - world.xyz;
    v_normal = world_normal;
    v_colour = a_colour;
    v_uv = a_uv;
    v_light_space_position = u_light_space * world;
    gl_Position = u_projection * (u_view * world);
}
