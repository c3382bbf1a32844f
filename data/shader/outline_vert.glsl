#version 330 core
// The glow and outline passes: the drawable's own geometry, pushed outwards along
// its normals by u_outline_width world units (0 for the silhouette that marks the
// stencil). Placement as in the lit program (skinning, instancing).
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 4) in vec4 a_joints;
layout(location = 5) in vec4 a_weights;
layout(location = 6) in mat4 a_instance_model;

uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_projection;
uniform int u_skinning_enabled;
uniform mat4 u_joint_matrices[64];
uniform int u_instanced;
uniform float u_outline_width;

void main()
{
    mat4 model = u_instanced == 1 ? a_instance_model : u_model;
    vec4 local = vec4(a_position, 1.0);
    vec3 normal = a_normal;
    float total = a_weights.x + a_weights.y + a_weights.z + a_weights.w;
    if (u_skinning_enabled == 1 && total > 0.0001) {
        ivec4 joint = clamp(ivec4(a_joints + 0.5), ivec4(0), ivec4(63));
        mat4 skin = a_weights.x * u_joint_matrices[joint.x] + a_weights.y * u_joint_matrices[joint.y] +
                    a_weights.z * u_joint_matrices[joint.z] + a_weights.w * u_joint_matrices[joint.w];
        local = skin * local;
        normal = mat3(skin) * normal;
    }
    vec4 world = model * local;
    vec3 world_normal = mat3(model) * normal;
    if (length(world_normal) > 0.0001)
        world.xyz += normalize(world_normal) * u_outline_width;
    gl_Position = u_projection * u_view * world;
}
