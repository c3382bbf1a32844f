// The level scene's townsfolk: one animated glTF character per townsperson of the
// level, standing with its feet on the ground and looping its idle clip, and the
// standing figures of monster slots. Failed townsfolk keep an empty entry and a 0
// foot offset, so that entry i always belongs to the level's npc i.
#include "game/level/level_scene.h"

#include "engine/console.h"
#include "engine/model/animator.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/model/model_gltf.h"
#include "engine/scene/render_object_3d.h"
#include "engine/scene/scene_3d.h"
#include "engine/terrain/terrain_3d.h"
#include "game/data/catalogue.h"
#include "game/data/monster_clips.h"
#include "game/data/villagers.h"

#include <algorithm>
#include <string>

namespace vessarine {

namespace {

constexpr int townsfolk_layer = 3;
constexpr int monster_figure_layer = 2;

} // namespace

// Each pass adds exactly one entry to townsfolk and one to foot_offsets, whichever way it ends. A
// new early exit must do the same, or later indices slip.
void level_scene::place_townsfolk(const std::vector<struct level::npc>& npcs, const progress_callback& progress)
{
    const std::size_t n = npcs.size();
    townsfolk.reserve(townsfolk.size() + n);
    foot_offsets.reserve(foot_offsets.size() + n);
    for (std::size_t i = 0; i < n; ++i) {
        const struct level::npc& p = npcs[i];
        // The bar runs from 0.8 towards 0.95: the third of four people reports 0.8 + 0.15 * 2 / 4
        // = 0.875.
        if (progress)
            progress(0.8f + 0.15f * static_cast<float>(i) / static_cast<float>(std::max<std::size_t>(n, 1)),
                     "Loading townsfolk  " + std::to_string(i + 1) + " / " + std::to_string(n));

        // The kind's villager entry counts only for a townsperson without a model of its own.
        const villager_model* villager = nullptr;
        std::string path = p.model;
        if (path.empty()) {
            villager = find_villager_model(p.kind);
            if (!villager) {
                zorl::console_red({"level: npc", p.id, "wants unknown kind", p.kind});
                townsfolk.emplace_back();
                foot_offsets.push_back(0.0f);
                continue;
            }
            path = villager->model_path;
        }

        std::shared_ptr<zorl::model_gltf> model = load_rigged_model(path);
        std::shared_ptr<zorl::gltf_instance_3d> instance = model ? model->make_gltf_instance() : nullptr;
        if (!instance) {
            townsfolk.emplace_back();
            foot_offsets.push_back(0.0f);
            continue;
        }

        // A positive scale of the person's own wins, then the villager entry's, then 1. A scale of
        // 0 therefore means "not set".
        const float s = p.scale > 0.0f ? p.scale : villager ? villager->scale : 1.0f;
        instance->set_scale(glm::vec3(s));
        instance->set_rotation(glm::vec3(0.0f, p.facing, 0.0f));

        // The feet: the lowest vertex of the model posed at time 0, scaled.
        std::shared_ptr<zorl::animator> animator = instance->animator();
        if (animator)
            animator->advance(0.0f);
        // The offset lifts the origin so that the lowest point meets the ground: a lowest y of
        // -0.9 at scale 2 gives 1.8. It must be pushed before townsfolk_position is called, which
        // reads it at index townsfolk.size(), the slot this person is about to take.
        foot_offsets.push_back(-bounds_of(path).min.y * s);
        instance->set_position(townsfolk_position(p, townsfolk.size()));

        std::string clip = p.idle_clip;
        // Without a clip of its own, a person takes the villager entry's; one with its own model
        // gets the idle picked from that model's clip names.
        if (clip.empty())
            clip = villager ? villager->idle_clip : pick_monster_clips(model->clip_names()).idle;
        // A missing animator is reported like a missing clip, and the person still stands in the
        // level. An empty clip name passes silently.
        if (!clip.empty() && !(animator && animator->play(clip, true)))
            zorl::console_red({"level: npc", p.id, "wants a clip its model does not have:", clip});

        if (scene)
            scene->add_child(instance);
        instance->set_render_layer(townsfolk_layer);
        townsfolk.push_back(std::move(instance));
    }
}

// Null for an index out of range and for a townsperson that failed to load.
std::shared_ptr<zorl::render_object_3d> level_scene::npc_render_object(std::size_t index) const
{
    if (index >= townsfolk.size())
        return nullptr;
    return std::dynamic_pointer_cast<zorl::render_object_3d>(townsfolk[index]);
}

// An empty name leaves the current clip running, and a clip the model lacks is not reported here.
void level_scene::play_npc_clip(std::size_t index, const std::string& clip)
{
    if (index >= townsfolk.size() || clip.empty())
        return;
    auto instance = std::dynamic_pointer_cast<zorl::gltf_instance_3d>(townsfolk[index]);
    if (!instance)
        return;
    if (std::shared_ptr<zorl::animator> animator = instance->animator())
        animator->play(clip, true);
}

// Used both at first placement and on later moves, so both agree on the height. The index must be
// the person's own, as the foot offset depends on its model and scale.
glm::vec3 level_scene::townsfolk_position(const struct level::npc& npc, std::size_t index) const
{
    glm::vec3 p = current_terrain ? current_terrain->on_ground(npc.position) : npc.position;
    if (npc.on_ground && index < foot_offsets.size())
        p.y += foot_offsets[index];
    return p;
}

// Only facing and position are renewed. Model, scale and clip stay as placed, which keeps the
// stored foot offsets valid.
void level_scene::replace_townsfolk(const std::vector<struct level::npc>& npcs)
{
    for (std::size_t i = 0; i < npcs.size() && i < townsfolk.size(); ++i) {
        if (!townsfolk[i])
            continue;
        townsfolk[i]->set_rotation(glm::vec3(0.0f, npcs[i].facing, 0.0f));
        townsfolk[i]->set_position(townsfolk_position(npcs[i], i));
    }
}

// Figures are rebuilt from nothing on each call. Slots with an unknown kind or a failed model are
// skipped without an empty entry, so a figure's index need not match its slot's, unlike townsfolk.
void level_scene::place_monster_figures(const std::vector<struct level::monster_slot>& slots)
{
    // The old figures must leave the scene before the list is cleared, since the list is what
    // tells which children to remove.
    if (scene)
        for (const auto& figure : monster_figures)
            if (figure)
                scene->remove_child(figure);
    monster_figures.clear();

    for (const auto& slot : slots) {
        const catalogue_entry* entry = find_in_catalogue(slot.kind);
        if (!entry)
            continue;
        std::shared_ptr<zorl::model_gltf> model = load_rigged_model(entry->model_path);
        std::shared_ptr<zorl::gltf_instance_3d> figure = model ? model->make_gltf_instance() : nullptr;
        if (!figure)
            continue;
        const float s = slot.scale > 0.0f ? slot.scale : entry->scale;
        figure->set_scale(glm::vec3(s));

        glm::vec3 p = slot.position;
        // The ground replaces the stored height: with a hover height of -0.5 a walker stands at
        // ground level and a flyer 0.5 below it. Without terrain the slot's own height stands and
        // the hover height is not used.
        if (current_terrain) {
            // Walkers never sink below the ground; flyers may be told to.
            const float lift = entry->flying ? slot.hover_height : std::max(slot.hover_height, 0.0f);
            p.y = current_terrain->height_at(p.x, p.z) + lift;
        }
        figure->set_position(p);

        // The slot's own idle clip overrides the one picked from the model. If neither names a
        // clip, the figure is placed without starting one.
        monster_clips clips = pick_monster_clips(model->clip_names());
        if (!slot.idle_clip.empty())
            clips.idle = slot.idle_clip;
        if (!clips.idle.empty())
            if (std::shared_ptr<zorl::animator> animator = figure->animator())
                animator->play(clips.idle, true);

        // Joining the scene hands the figure the scene's own layer: its layer comes after.
        if (scene)
            scene->add_child(figure);
        figure->set_render_layer(monster_figure_layer);
        monster_figures.push_back(std::move(figure));
    }
}

} // namespace vessarine
