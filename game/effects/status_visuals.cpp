/*
 * Builds a glowing crest mesh and keeps three instances of it circling a unit. The geometry is two
 * coplanar faces made of nested copies of one outline, whose brightness per copy gives the glow.
 * show stores the unit's place on every call but rebuilds the instances only when the look
 * changes, and animate then turns the stored place into positions, so show has to come first. The
 * built flag links the two: clear drops it, and animate does nothing until show has built again.
 */
#include "game/effects/status_visuals.h"

#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/scene_3d.h"
#include "game/effects/effect_materials.h"

#include <glm/common.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>

namespace vessarine {

namespace {

// The 864 triangles reserved in emblem_geometry depend on this count: per face 48 in the centre
// fan and 4 bands of 96, so 432, times two faces.
constexpr int outline_points = 48;

// The crest's outline: an arched top edge from (-0.4, 0.5) to (0.4, 0.5), then the
// right side down to a point near (0.05, -0.6) and the left side back up.
glm::vec2 outline_point(int k)
{
    // f stays below 1, so the last point does not repeat the first; the modulo in emblem_geometry
    // closes the loop. Points 0 to 7 lie on the top edge, since 7 / 48 is 0.146.
    const float f = static_cast<float>(k) / static_cast<float>(outline_points);
    if (f < 0.15f) {
        const float s = f / 0.15f;
        return {0.8f * s - 0.4f, 0.5f + 0.04f * std::sin(glm::pi<float>() * s)};
    }
    // e runs over both sides and q goes from 0 at the top to 1 at the tip and back. At q = 1 the
    // cosine of 82.8 degrees leaves x at 0.05 on either side, so the tip is about 0.1 wide, not a
    // single point.
    const float e = (f - 0.15f) / 0.85f;
    const float side = e < 0.5f ? 0.4f : -0.4f;
    const float q = e < 0.5f ? 2.0f * e : 2.0f * (1.0f - e);
    return {side * std::cos(glm::half_pi<float>() * 0.92f * q), 0.5f - 1.1f * std::pow(q, 1.15f)};
}

} // namespace

effect_geometry emblem_geometry(const glm::vec3& colour)
{
    const glm::vec3 c = glm::clamp(colour, glm::vec3(0.0f), glm::vec3(1.0f));
    struct outline {
        float scale, brightness;
    };
    // Scales run from the inside out about the point (0, 0.05), where the centre vertex sits. The
    // last copy is black, so the colour interpolates to nothing between scales 1.03 and 1.12.
    static const outline outlines[5] = {{0.8f, 0.1f}, {0.92f, 0.35f}, {0.985f, 1.0f}, {1.03f, 0.55f}, {1.12f, 0.0f}};
    glm::vec2 shape[outline_points];
    for (int k = 0; k < outline_points; ++k)
        shape[k] = outline_point(k);

    effect_geometry g;
    g.vertices.reserve(2 * (1 + 5 * outline_points));
    g.indices.reserve(3 * 864);
    constexpr auto n = static_cast<std::uint32_t>(outline_points);
    for (int face = 0; face < 2; ++face) {
        const bool front = face == 0;
        const glm::vec3 normal(0.0f, 0.0f, front ? 1.0f : -1.0f);
        const auto j = static_cast<std::uint32_t>(g.vertices.size());
        g.add_vertex({0.0f, 0.05f, 0.0f}, normal, 0.06f * c, 0.5f, 0.5f);
        for (const outline& o : outlines)
            for (const glm::vec2& p : shape)
                g.add_vertex({p.x * o.scale, (p.y - 0.05f) * o.scale + 0.05f, 0.0f}, normal, o.brightness * c, 0.0f,
                             0.0f);
        // The outline runs clockwise seen from +z, so the front face takes next before i to wind
        // counter-clockwise, and the back face the reverse. The bands below follow the same rule.
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t next = (i + 1) % n;
            if (front)
                g.add_triangle(j, j + 1 + next, j + 1 + i);
            else
                g.add_triangle(j, j + 1 + i, j + 1 + next);
        }
        for (std::uint32_t r = 0; r < 4; ++r) {
            for (std::uint32_t i = 0; i < n; ++i) {
                const std::uint32_t a = j + 1 + n * r + i, b = j + 1 + n * r + (i + 1) % n;
                const std::uint32_t a2 = a + n, b2 = b + n;
                if (front) {
                    g.add_triangle(a, b2, a2);
                    g.add_triangle(a, b, b2);
                } else {
                    g.add_triangle(a, a2, b2);
                    g.add_triangle(a, b2, b);
                }
            }
        }
    }
    return g;
}

std::shared_ptr<zorl::mesh_3d> make_emblem_mesh(const glm::vec3& colour)
{
    return upload_effect_mesh(emblem_geometry(colour), glow_material(0.95f));
}

status_visuals::status_visuals(std::shared_ptr<zorl::scene_3d> scene) : scene_(std::move(scene)) {}

status_visuals::~status_visuals()
{
    // Must run while scene_ is still held, because clear takes the emblems out through it.
    reset();
    scene_.reset();
}

void status_visuals::show(const glm::vec3& position, const glm::vec3& colour, int style, float height)
{
    // Stored before the early return, so that a moving unit is followed without a rebuild.
    position_ = position;
    height_ = std::max(0.5f, height);
    if (built_ && style == last_style_ && colour.r == last_colour_.r && colour.g == last_colour_.g &&
        colour.b == last_colour_.b)
        return;
    last_colour_ = colour;
    last_style_ = style;
    clear();
    const std::shared_ptr<zorl::mesh_3d> mesh = make_emblem_mesh(colour);
    for (int i = 0; i < 3; ++i) {
        auto emblem = std::make_shared<zorl::mesh_instance_3d>(mesh);
        if (scene_)
            scene_->add_child(emblem);
        emblems_.push_back(std::move(emblem));
    }
    built_ = true;
}

void status_visuals::animate(float dt)
{
    if (!built_)
        return;
    // Neither clear nor reset touches the angle, so rebuilt emblems carry on from where the old
    // ones were.
    angle_ += 1.1f * dt;
    const float y0 = position_.y + 0.55f * height_;
    const auto n = static_cast<float>(emblems_.size());
    for (std::size_t i = 0; i < emblems_.size(); ++i) {
        const float a = glm::two_pi<float>() * static_cast<float>(i) / n;
        const float p = a + angle_;
        zorl::mesh_instance_3d& emblem = *emblems_[i];
        emblem.set_position({position_.x + 0.6f * std::cos(p), y0 + 0.07f * std::sin(1.6f * angle_ + a),
                             position_.z + 0.6f * std::sin(p)});
        // A yaw of atan2(x, z) turns local +z towards the outward offset: at p = 0 the emblem sits
        // on the +x side and the yaw is 90 degrees.
        emblem.set_rotation({0.0f, glm::degrees(std::atan2(std::cos(p), std::sin(p))), 0.0f});
        emblem.set_scale(glm::vec3(0.26f));
    }
}

void status_visuals::clear()
{
    for (const auto& emblem : emblems_)
        if (scene_)
            scene_->remove_child(emblem);
    emblems_.clear();
    // This alone makes the next show build, even for an unchanged style and colour.
    built_ = false;
}

void status_visuals::reset()
{
    clear();
    last_colour_ = glm::vec3(-1.0f);
}

} // namespace vessarine
