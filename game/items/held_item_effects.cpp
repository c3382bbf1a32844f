// The level effects of a held item: up to three particle emitters along an upgraded
// item that has an element (flames for fire and holy, mist for ice, a cloud with arcs
// for lightning, a violet cloud for shadow), built when the item is shown and placed
// along the item every frame.
#include "game/items/held_item.h"

#include "engine/scene/particle_emitter.h"
#include "engine/scene/scene_3d.h"
#include "game/items/item_colours.h"
#include "game/items/item_rules.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

#include <cmath>
#include <cstdint>

namespace vessarine {

namespace {

// Emitter styles used here.
constexpr int style_flame = 0;
constexpr int style_cloud = 1;
constexpr int style_arc = 6;
constexpr int style_mist = 9;

struct kind_factors {
    float count = 1;
    float radius = 1;
    float size = 1;
};

kind_factors factors_of(item_kind kind)
{
    switch (kind) {
    case item_kind::sword:
        return {1.9f, 1.0f, 0.8f};
    case item_kind::axe:
    case item_kind::hammer:
        return {1.3f, 1.0f, 1.55f};
    case item_kind::dagger:
        return {1.3f, 1.0f, 0.65f};
    case item_kind::bow:
        return {3.0f, 0.4f, 0.45f};
    default:
        return {};
    }
}

// Where along the grip-to-tip vector the particles start (the segment runs to the tip).
float start_fraction(const item_def* item)
{
    if (!item)
        return 1.0f;
    switch (item->kind) {
    case item_kind::sword:
        return 0.42f;
    case item_kind::axe:
    case item_kind::hammer:
        return 0.72f;
    case item_kind::dagger:
        return 0.3f;
    case item_kind::bow:
        return -1.0f;
    default:
        return 1.0f;
    }
}

// Counts are cut toward zero.
std::uint64_t count_of(float value) { return value > 0 ? static_cast<std::uint64_t>(value) : 0; }

void set_main_look(zorl::particle_emitter& e, element kind)
{
    const glm::vec3 own = element_colour(kind);
    switch (kind) {
    case element::fire:
        e.set_style(style_flame);
        e.set_colours(own, {0.55f, 0.10f, 0.02f});
        e.set_lifetime(0.85f);
        e.set_speed(0.9f);
        e.set_size(0.22f);
        e.set_radius(0.09f);
        break;
    case element::ice:
        e.set_style(style_mist);
        e.set_colours({0.50f, 0.80f, 1.00f}, {0.15f, 0.35f, 0.80f});
        e.set_lifetime(2.6f);
        e.set_speed(0.7f);
        e.set_size(0.11f);
        e.set_radius(0.11f);
        break;
    case element::lightning:
        e.set_style(style_cloud);
        e.set_colours({0.34f, 0.40f, 0.72f}, {0.10f, 0.10f, 0.22f});
        e.set_lifetime(1.6f);
        e.set_speed(0.15f);
        e.set_size(0.2f);
        e.set_radius(0.09f);
        break;
    case element::holy:
        e.set_style(style_flame);
        e.set_colours(own, {1.00f, 0.98f, 0.85f});
        e.set_lifetime(1.2f);
        e.set_speed(0.6f);
        e.set_size(0.2f);
        e.set_radius(0.1f);
        break;
    case element::shadow:
        e.set_style(style_cloud);
        e.set_colours(own, {0.18f, 0.04f, 0.28f});
        e.set_lifetime(1.6f);
        e.set_speed(0.3f);
        e.set_size(0.28f);
        e.set_radius(0.12f);
        break;
    case element::none:
        break;
    }
}

glm::mat4 at_point(const glm::vec3& p) { return glm::translate(glm::mat4(1.0f), p); }

} // namespace

void held_item::build_level_effects(const item_def& item, std::uint8_t level)
{
    const float s = item_glow_strength(&item, level);
    make_light(item, level);
    const bool has_body = !item.hold.body.empty(); // any body point at all counts here
    const bool lightning = item.element == element::lightning;

    main_emitter_ = std::make_shared<zorl::particle_emitter>();
    set_main_look(*main_emitter_, item.element);

    if (lightning) {
        arc_emitter_ = std::make_shared<zorl::particle_emitter>();
        zorl::particle_emitter& arc = *arc_emitter_;
        arc.set_style(style_arc);
        arc.set_colours({0.95f, 0.97f, 1.00f}, {0.35f, 0.50f, 1.00f});
        arc.set_lifetime(0.22f);
        arc.set_speed(0.22f + 0.33f * s);
        arc.set_size(0.028f);
        arc.set_radius(has_body ? 0.1f : 0.3f);
        arc.set_count(has_body ? 420 : 150);
        arc.set_intensity(2.2f + 0.8f * s);
        if (scene_)
            scene_->add_child(arc_emitter_);
        if (item.kind == item_kind::staff && item.rarity == rarity::legendary) {
            // A dark storm cloud above the tip.
            cloud_emitter_ = std::make_shared<zorl::particle_emitter>();
            zorl::particle_emitter& cloud = *cloud_emitter_;
            cloud.set_style(style_mist);
            cloud.set_dark(true);
            cloud.set_colours({0.16f, 0.17f, 0.24f}, {0.06f, 0.06f, 0.10f});
            cloud.set_lifetime(3.2f);
            cloud.set_speed(0.45f);
            cloud.set_size(0.26f);
            cloud.set_radius(0.2f);
            cloud.set_count(64);
            cloud.set_intensity(0.6f + 0.2f * s);
            cloud.set_thinning(true);
            if (scene_)
                scene_->add_child(cloud_emitter_);
        }
    }

    zorl::particle_emitter& main = *main_emitter_;
    const kind_factors k = factors_of(item.kind);
    main.set_size(main.size() * k.size);
    main.set_radius(main.radius() * k.radius);
    switch (item.element) {
    case element::ice: {
        const bool sword = item.kind == item_kind::sword;
        float count = (28.0f + 20.0f * s) * k.count;
        if (sword)
            count *= 1.6f;
        main.set_count(count_of(count));
        float intensity = 0.3f + 0.2f * s;
        if (sword) {
            intensity *= 1.8f;
            main.set_size(main.size() * 1.35f);
        } else if (has_body) {
            intensity *= 2.2f;
        }
        main.set_intensity(intensity);
        break;
    }
    case element::lightning:
        main.set_count(count_of((14.0f + 10.0f * s) * k.count) * (has_body ? 2 : 1));
        main.set_intensity(has_body ? 0.8f + 0.25f * s : 0.22f + 0.1f * s);
        break;
    default: // fire, holy and shadow
        main.set_count(count_of((48.0f + 48.0f * s) * k.count));
        main.set_intensity(1.0f + 0.6f * s);
        break;
    }
    main.set_thinning(true);
    if (arc_emitter_)
        arc_emitter_->set_thinning(true);
    if (scene_)
        scene_->add_child(main_emitter_);
}

void held_item::place_level_effects(const item_def* item)
{
    const float a = start_fraction(item);
    const glm::vec3 grip_at(item_matrix_[3]);
    const glm::vec3 to_tip = glm::vec3(item_matrix_[1]) * tip_length_;

    // Body points become directions from the grip; one point makes no path.
    path_points_.clear();
    if (item && item->hold.body.size() >= 2) {
        const glm::mat3 turn(item_matrix_);
        for (const glm::vec3& p : item->hold.body)
            path_points_.push_back(turn * p);
    }
    const bool on_path = !path_points_.empty();

    const glm::vec3 main_at = on_path ? grip_at : grip_at + a * to_tip;
    glm::mat4 main_matrix = at_point(main_at);
    const float tip_length = glm::length(to_tip);
    if (item && item->element == element::ice && tip_length > 0.0001f) {
        // Mist flows along the blade: the emitter's y axis follows the item.
        const glm::vec3 u = to_tip / tip_length;
        const glm::vec3 across = std::fabs(u.y) < 0.9f ? glm::normalize(glm::cross(u, glm::vec3(0, 1, 0)))
                                                       : glm::normalize(glm::cross(u, glm::vec3(1, 0, 0)));
        main_matrix[0] = glm::vec4(across, 0.0f);
        main_matrix[1] = glm::vec4(u, 0.0f);
        main_matrix[2] = glm::vec4(glm::cross(across, u), 0.0f);
    }
    main_emitter_->set_position(main_at);
    main_emitter_->set_model_matrix(main_matrix);
    main_emitter_->set_span(on_path ? glm::vec3(0.0f) : (1.0f - a) * to_tip);
    main_emitter_->set_path(path_points_);

    if (arc_emitter_) {
        const glm::vec3 arc_at = on_path ? grip_at : grip_at + to_tip;
        arc_emitter_->set_path(path_points_);
        arc_emitter_->set_position(arc_at);
        arc_emitter_->set_model_matrix(at_point(arc_at));
    }
    if (cloud_emitter_) {
        const glm::vec3 cloud_at = grip_at + to_tip + glm::vec3(0.0f, 0.28f, 0.0f);
        cloud_emitter_->set_position(cloud_at);
        cloud_emitter_->set_model_matrix(at_point(cloud_at));
    }
}

} // namespace vessarine
