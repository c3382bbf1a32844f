/*
 * Turns one slot into live monsters by laying the slot's settings over the catalogue entry of its
 * kind. Whatever all of them share (model, clips, scale, health, level) is settled once before the
 * loop, and the loop then picks a spot for each, builds it, puts its body in the scene and hands
 * it to the world's units. An unknown kind or a missing model returns before anything has been
 * added, so a failed slot leaves no trace.
 */
#include "game/level/monster_slots.h"

#include "engine/model/gltf_instance_3d.h"
#include "engine/model/model_gltf.h"
#include "engine/scene/scene_3d.h"
#include "engine/terrain/terrain_3d.h"
#include "game/data/catalogue.h"
#include "game/data/monster_clips.h"
#include "game/level/level_scene.h"
#include "game/world/monster.h"
#include "game/world/world_units.h"

#include <glm/gtc/random.hpp>

#include <cmath>

namespace vessarine {

namespace {

constexpr int monster_layer = 2;

} // namespace

void spawn_slot_monsters(const monster_slot_context& context, const level::monster_slot& slot)
{
    const catalogue_entry* entry = find_in_catalogue(slot.kind);
    if (!entry)
        return;
    const std::shared_ptr<zorl::model_gltf> model = context.level.load_rigged_model(entry->model_path);
    if (!model)
        return;

    // Clips are first picked from the names the model has, then replaced one by one where the slot
    // names its own. A slot's clip name is not checked here against the model.
    monster_clips clips = pick_monster_clips(model->clip_names());
    if (!slot.idle_clip.empty())
        clips.idle = slot.idle_clip;
    if (!slot.walk_clip.empty())
        clips.walk = slot.walk_clip;
    if (!slot.attack_clip.empty())
        clips.attack = slot.attack_clip;
    if (!slot.hit_clip.empty())
        clips.hit = slot.hit_clip;
    if (!slot.death_clip.empty())
        clips.death = slot.death_clip;
    // Zero or less means "not set" for scale, health and hover height, as does a level below 1, so
    // a slot cannot ask for zero health.
    const float scale = slot.scale > 0.0f ? slot.scale : entry->scale;
    // A hover height alone makes a walking kind hover; a flying kind hovers even without one.
    const bool hovering = entry->flying || slot.hover_height > 0.0f;
    const float health = slot.max_health > 0.0f ? slot.max_health : entry->max_health;
    const std::string& name = slot.name.empty() ? entry->display_name : slot.name;
    const std::int32_t level = slot.level >= 1 ? slot.level : entry->level;

    for (std::int32_t i = 0; i < slot.count; ++i) {
        const float angle = glm::linearRand(0.0f, 6.28f);
        // The distance is drawn evenly, not the area, so monsters gather towards the middle of the
        // slot.
        const float distance = glm::linearRand(0.0f, slot.radius);
        glm::vec3 spot(slot.position.x + std::cos(angle) * distance, 0.0f,
                       slot.position.z + std::sin(angle) * distance);
        // The slot's own height is never used: walkers stand on the ground.
        if (context.terrain)
            spot.y = context.terrain->height_at(spot.x, spot.z);
        // Each hovering monster is shifted by up to 0.4 either way so that a group does not hang
        // in one plane: a hover height of 3 gives 2.6 to 3.4 above the ground.
        if (hovering)
            spot.y += glm::linearRand(-0.4f, 0.4f) + slot.hover_height;

        // The clips go in as idle, hit, death, attack, walk, which is not the order they are
        // filled in above.
        auto made = std::make_shared<monster>(name, model, spot, clips.idle, clips.hit, clips.death, clips.attack,
                                              clips.walk, health, scale);
        made->apply_slot(*entry);
        made->set_terrain(context.terrain);
        made->set_level(level, slot.boss);
        made->set_flying(hovering);
        if (!hovering)
            made->set_bob_height(0.0f);

        if (const auto body = made->instance(); body && context.world) {
            // Joining the scene hands the body the scene's layer, so the layer comes after.
            context.world->add_child(body);
            body->set_render_layer(monster_layer);
        }
        // Runs even when the monster has no body or there is no scene, so it still counts among
        // the units.
        context.units.add(made);
    }
}

} // namespace vessarine
