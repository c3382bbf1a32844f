#version 330 core
// Depth only, from the light's side: u_view and u_projection are the light's.
// Places vertices as the lit program does (skinning, instancing).
layout(location = 0) in vec3 a_position;
layout(location = 4) in vec4 a_joints;
layout(location = 5) in vec4 a_weights;
layout(location = 6) in mat4 a_instance_model;

uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_projection;
uniform int u_skinning_enabled;
uniform mat4 u_joint_matrices[64];
uniform int u_instanced;

void main()
{
    mat4 model = u_instanced == 1 ? a_instance_model : u_model;
    vec4 local = vec4(a_position, 1.0);
    float total = a_weights.x + a_weights.y + a_weights.z + a_weights.w;
    if (u_skinning_enabled == 1 && total > 0.0001) {
        ivec4 joint = clamp(ivec4(a_joints + 0.5), ivec4(0), ivec4(63));
        local = (a_weights.x * u_joint_matrices[joint.x] + a_weights.y * u_joint_matrices[joint.y] +
                 a_weights.z * u_joint_matrices[joint.z] + a_weights.w * u_joint_matrices[joint.w]) * local;
    }
    gl_Position = u_projection * u_view * model * local;
}
