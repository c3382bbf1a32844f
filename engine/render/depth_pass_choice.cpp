#include "engine/render/depth_pass_choice.h"

#include "engine/render/draw_context.h"
#include "engine/render/draw_list.h"
#include "engine/render/draw_state.h"
#include "engine/scene/render_object_3d.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <variant>

namespace zorl {

namespace {

// What drawing a pixel of lit colour costs against a draw and a vertex of the depth
// pass, as Mesa's software rasteriser spends them on two cores: a draw's state and
// set-up on the recording thread about as much as 400 lit pixels, a vertex's
// placing about as much as 2.
constexpr double draw_in_pixels = 400.0;
constexpr double vertex_in_pixels = 2.0;
// What the depth pass spares of the spheres' surplus. Sorting nearest first already
// spares the lit pass much of what is covered twice, and a sphere holds far more than
// its drawable shows (a terrain's, a grass cell's, a prop's seen low across a field):
// in a field and a town whose spheres cover the drawing 10 and 16 times over, each
// variant of the lit program shading only what its draw has, the depth pass costs
// more than it spares, while walls one behind another, each filling the drawing as
// its sphere does, still gain by it.
constexpr double share_saved = 0.01;

struct camera_view {
    glm::mat4 view{1.0f};
    float near_plane = 0.1f;
    float pixels_per_slope = 1.0f; // projection [1][1] times half the height
    double drawing = 1.0;
};

// The pixels of a sphere of world centre c and radius r, at most the drawing.
double sphere_pixels(const camera_view& camera, const glm::vec3& centre, float radius)
{
    if (!(radius > 0.0f))
        return camera.drawing;
    const float depth = -(camera.view * glm::vec4(centre, 1.0f)).z;
    if (depth + radius < 0.0f)
        return 0.0;
    if (depth <= radius + camera.near_plane)
        return camera.drawing;
    const double slope = double(radius) / std::sqrt(double(depth) * depth - double(radius) * radius);
    const double across = slope * camera.pixels_per_slope;
    return std::min(camera.drawing, 3.14159265358979 * across * across);
}

} // namespace

depth_pass_estimate estimate_depth_pass(const std::vector<draw_command>& commands, std::size_t count,
                                        const std::vector<render_object_3d*>& opaque, const draw_context& context,
                                        int width, int height)
{
    depth_pass_estimate estimate;
    camera_view camera;
    camera.view = context.view;
    camera.drawing = double(std::max(width, 1)) * double(std::max(height, 1));
    camera.pixels_per_slope = context.projection[1][1] * 0.5f * float(std::max(height, 1));
    // glm's perspective: [3][2] = -2 far near / (far - near), [2][2] = -(far + near) / (far - near).
    const float p22 = context.projection[2][2], p32 = context.projection[3][2];
    camera.near_plane = std::abs(p22 - 1.0f) > 1e-6f ? p32 / (p22 - 1.0f) : 0.1f;
    estimate.drawing_pixels = camera.drawing;

    for (render_object_3d* drawable : opaque)
        estimate.covered_pixels += sphere_pixels(camera, drawable->position(), drawable->bounding_radius());

    count = std::min(count, commands.size());
    for (std::size_t i = 0; i < count; ++i) {
        const draw_command& command = commands[i];
        if (command.kind == draw_kind::draw_elements || command.kind == draw_kind::draw_instanced) {
            const auto& args = std::get<draw_args>(command.payload);
            if (!args.opaque)
                continue;
            estimate.draws += 1;
            estimate.vertices += args.index_count * std::max<std::uint64_t>(args.instance_count, 1);
        } else if (command.kind == draw_kind::draw_with_matrices) {
            const auto& args = std::get<instanced_draw_args>(command.payload);
            if (!args.opaque)
                continue;
            estimate.draws +=
                (args.matrices.size() + draw_state::instances_per_draw - 1) / draw_state::instances_per_draw;
            estimate.vertices += args.index_count * args.matrices.size();
        }
    }
    return estimate;
}

bool depth_pass_pays(const depth_pass_estimate& estimate)
{
    const double covered_twice = std::max(0.0, estimate.covered_pixels - estimate.drawing_pixels);
    const double cost = double(estimate.draws) * draw_in_pixels + double(estimate.vertices) * vertex_in_pixels;
    return covered_twice * share_saved > cost;
}

} // namespace zorl
