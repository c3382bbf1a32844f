/*
 * Reduces a model's vertices to the numbers used for blocking. The footprint is found in two
 * passes over the same lists: the first finds the height range, the second boxes the vertices
 * below a cut derived from it. Tree detection and trunk radius work without vertices, from the
 * path and the height.
 */
#include "game/level/prop_measure.h"

#include "engine/gpu/vertex.h"

#include <algorithm>
#include <limits>

namespace vessarine {

void bounds_builder::add(const glm::vec3& point)
{
    if (empty) {
        box.min = box.max = point;
        empty = false;
        return;
    }
    box.min = glm::min(box.min, point);
    box.max = glm::max(box.max, point);
}

glm::vec2 footprint_of_vertices(const std::vector<const std::vector<zorl::vertex>*>& meshes)
{
    float low = std::numeric_limits<float>::infinity();
    float high = -std::numeric_limits<float>::infinity();
    bool any = false;
    for (const auto* vertices : meshes) {
        if (!vertices)
            continue;
        for (const auto& v : *vertices) {
            low = std::min(low, v.position.y);
            high = std::max(high, v.position.y);
            any = true;
        }
    }
    if (!any)
        return glm::vec2(0.0f);
    // Heights 0 to 10 give a cut at 3.5; for heights 0 to 2 the 35 % is just 0.7, so the cut is 1.
    const float cut = low + std::max(0.35f * (high - low), 1.0f);
    bounds_builder lower;
    for (const auto* vertices : meshes) {
        if (!vertices)
            continue;
        for (const auto& v : *vertices)
            if (v.position.y <= cut)
                lower.add(v.position);
    }
    if (lower.empty)
        return glm::vec2(0.0f);
    return glm::vec2((lower.box.max.x - lower.box.min.x) / 2.0f, (lower.box.max.z - lower.box.min.z) / 2.0f);
}

bool is_tree_model(const std::string& path)
{
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower.find("tree") != std::string::npos && lower.find("stump") == std::string::npos;
}

float tree_trunk_radius(float model_height, float scale_y)
{
    // A scaled height of 10 gives 0.35; a height of 5 would give 0.175 and is raised to 0.25.
    return std::clamp(model_height * scale_y * 0.035f, 0.25f, 0.6f);
}

} // namespace vessarine
