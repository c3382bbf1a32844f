/*
 * Keeps a running sum for each kind of GL object and puts the difference between two snapshots
 * into words. The gpu_count functions add signed changes to live, live_gpu_objects returns a copy
 * of it, and gpu_object_changes works from its two arguments alone. No lock guards the sums.
 */
#include "engine/gpu/gpu_counts.h"

#include <cstdlib>
#include <string>

namespace zorl {

namespace {

gpu_object_counts live;

// "1 texture", "2 textures".
std::string counted(std::int64_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

gpu_object_counts live_gpu_objects() { return live; }

std::string gpu_object_changes(const gpu_object_counts& before, const gpu_object_counts& after)
{
    struct kind {
        std::int64_t change;
        const char* one;
        const char* many;
    };
    // These are net changes: one texture made and another deleted between the snapshots cancel to
    // 0 and go unreported.
    const kind kinds[] = {
        {after.textures - before.textures, "texture", "textures"},
        {after.shaders - before.shaders, "shader", "shaders"},
        {after.meshes - before.meshes, "mesh", "meshes"},
        {after.render_targets - before.render_targets, "render target", "render targets"},
    };
    std::string alive, deleted;
    for (const kind& k : kinds) {
        if (k.change == 0)
            continue;
        std::string& list = k.change > 0 ? alive : deleted;
        if (!list.empty())
            list += ", ";
        // The list already tells the direction, so the sign is dropped: -2 meshes becomes "2
        // meshes" under deleted.
        list += counted(std::llabs(k.change), k.one, k.many);
    }
    std::string report;
    if (!alive.empty())
        report = "left alive: " + alive;
    if (!deleted.empty())
        report += std::string(report.empty() ? "" : "; ") + "deleted, made earlier: " + deleted;
    return report;
}

namespace gpu_count {
void textures(int change) { live.textures += change; }
void shaders(int change) { live.shaders += change; }
void meshes(int change) { live.meshes += change; }
void render_targets(int change) { live.render_targets += change; }
} // namespace gpu_count

} // namespace zorl
