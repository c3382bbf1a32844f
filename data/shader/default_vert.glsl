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
// joints out (it defines ZORL_VARIANT without ZORL_SKINNING); built from this text
// alone the stage skins.
#ifndef ZORL_VARIANT
#define ZORL_SKINNING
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

out vec3 v_world_position;
out vec3 v_normal;
out vec3 v_colour;
out vec2 v_uv;
out vec4 v_light_space_position;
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
    if (u_waves > 0.0) {
        float phase_x = world.x * 0.35 + u_time * 1.3;
        float phase_z = world.z * 0.27 + u_time * 0.9;
        world.y += u_waves * (sin(phase_x) + cos(phase_z)) * 0.5;
        // The slope of the same waves tilts the normal.
        vec3 slope = vec3(-u_waves * 0.5 * 0.35 * cos(phase_x), 0.0, u_waves * 0.5 * 0.27 * sin(phase_z));
        world_normal = normalize(world_normal) + slope;
    }

    v_world_position = world.xyz;
    v_normal = world_normal;
    v_colour = a_colour;
    v_uv = a_uv;
    v_light_space_position = u_light_space * world;
    gl_Position = u_projection * u_view * world;
}
