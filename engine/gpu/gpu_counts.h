// Live counts of the GL objects the engine makes, kept as bgfx keeps its leak
// report: the GL test fixture compares them before and after each test, and a
// debug view can show them. Counted: textures (zorl::texture holding an image),
// shaders (programs of zorl::shader), meshes (zorl::mesh_3d with GPU buffers) and
// render targets (the framebuffers of render_texture, shadow_map and bloom).
// Kept on the thread that owns the GL context, like the objects themselves.
#pragma once

#include <cstdint>
#include <string>

namespace zorl {

struct gpu_object_counts {
    std::int64_t textures = 0;
    std::int64_t shaders = 0;
    std::int64_t meshes = 0;
    std::int64_t render_targets = 0;

    bool operator==(const gpu_object_counts&) const = default;
};

// The objects alive now.
gpu_object_counts live_gpu_objects();

// What changed from before to after ("left alive: 1 texture, 2 shaders; deleted,
// made earlier: 1 mesh"); empty when nothing did.
std::string gpu_object_changes(const gpu_object_counts& before, const gpu_object_counts& after);

namespace gpu_count {
// Called by the classes that make and delete the objects: +1 when one is made,
// -1 when it is deleted.
void textures(int change);
void shaders(int change);
void meshes(int change);
void render_targets(int change);
} // namespace gpu_count

} // namespace zorl
