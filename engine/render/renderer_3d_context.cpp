// The renderer's collection of one frame's draw context from its scene, and its
// choice of the fog banks worth drawing.
#include "engine/scene/camera.h"
#include "engine/render/frustum.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/scene_3d.h"

#include <algorithm>
#include <cmath>

namespace zorl {

namespace {

// Upper limit on the distance from the eye to a bank's side; a nearer distance-fog far plane
// lowers it in select_fog_banks.
constexpr float fog_bank_cut_off = 600.0f; // world units

} // namespace

void renderer_3d::collect(const std::shared_ptr<scene_3d>& scene, draw_context& context)
{
    // Everything from the defaults but the room of the two lists, which is kept.
    std::vector<point_light_data> point_lights = std::move(context.point_lights);
    std::vector<fog_bank_data> banks = std::move(context.fog.banks);
    // This also resets the shadow fields, so render sets light_space and shadows_enabled only
    // after collect.
    context = draw_context{};
    context.point_lights = std::move(point_lights);
    context.fog.banks = std::move(banks);

    const std::shared_ptr<zorl::camera> camera = scene->camera();
    context.viewport_size = scene->viewport_size();
    // A viewport of zero height gets a square aspect instead of a division by zero.
    const float aspect = context.viewport_size.y > 0.0f ? context.viewport_size.x / context.viewport_size.y : 1.0f;
    context.projection = camera->projection_matrix(aspect);
    context.view = camera->view_matrix();
    context.eye_position = camera->position();
    // Both times are set by draw_frame, so a render into a texture between frames reuses those of
    // the last frame.
    context.time = time_;
    context.frame_seconds = frame_seconds_;
    context.frustum = zorl::frustum(context.projection * context.view);
    context.light = scene->light()->shader_data();
    scene->nearest_point_lights(context.eye_position, context.frustum, context.point_lights);
    const fog_settings& fog = scene->fog();
    context.fog.distance_fog_enabled = fog.distance_fog_enabled;
    context.fog.distance_fog_near = fog.distance_fog_near;
    context.fog.distance_fog_far = fog.distance_fog_far;
    context.fog.distance_fog_color = fog.distance_fog_color;
    // Chosen straight from the scene's banks: the same as choosing from a copy.
    select_fog_banks(fog, context.eye_position, context.frustum, fog_candidates_, context.fog.banks);
}

void renderer_3d::select_fog_banks(const fog_settings& fog, const glm::vec3& eye, const zorl::frustum& frustum,
                                   std::vector<std::pair<float, fog_bank_data>>& kept, std::vector<fog_bank_data>& out)
{
    float cut_off = fog_bank_cut_off;
    if (fog.distance_fog_enabled)
        cut_off = std::min(fog.distance_fog_far, fog_bank_cut_off);

    kept.clear();
    for (const fog_bank_data& bank : fog.banks) {
        // Written as a negated comparison so that a NaN density is skipped too.
        if (!bank.enabled || !(bank.density > 0.0f))
            continue;
        const float dx = eye.x - bank.centre.x;
        const float dz = eye.z - bank.centre.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        // Horizontal distance to the bank's side, 0 when the eye is within its radius. A cut-off
        // of 0 or less therefore skips every bank, and the division below never sees one.
        const float edge = std::max(d - bank.radius, 0.0f);
        if (edge >= cut_off)
            continue;
        const float half = (bank.top - bank.bottom) * 0.5f;
        // Bottom and top are offsets from centre.y: with centre.y 10, bottom -2 and top 6, half is
        // 4 and the middle lies at 12. A radius of 3 then gives a sphere of radius 5, which just
        // reaches the rims.
        const glm::vec3 centre(bank.centre.x, bank.centre.y + bank.bottom + half, bank.centre.z);
        if (!frustum.contains_sphere(centre, std::sqrt(bank.radius * bank.radius + half * half)))
            continue;
        // Fades out smoothly over the last quarter of the cut-off.
        float f = (cut_off - edge) / (cut_off * 0.25f);
        // With a cut-off of 600, an edge at 450 or nearer keeps full density, 525 gives 0.5 and
        // 562.5 about 0.16.
        f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f * f * (3.0f - 2.0f * f);
        fog_bank_data faded = bank;
        faded.density *= f;
        kept.emplace_back(d, faded);
    }
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // The farthest come first, so skipping from the front keeps the nearest: 20 candidates against
    // a limit of 16 lose the first 4.
    const std::size_t drop = kept.size() > std::size_t(max_fog_banks) ? kept.size() - max_fog_banks : 0;
    out.clear();
    for (std::size_t i = drop; i < kept.size(); ++i)
        out.push_back(kept[i].second);
}

} // namespace zorl
