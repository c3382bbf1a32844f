/*
 * Small functions that connect the play state with the world: whether play is running, what lies
 * under the cursor, which unit to target, which model belongs to a unit and how its status effects
 * look. Several come in pairs, where the overload taking the play state unpacks it and calls the
 * one that takes plain parts. Nothing is stored here; lasting results go into the objects passed
 * in, such as the player's target or the map of visuals.
 */
#include "game/main/world_functions.h"

#include "engine/model/gltf_instance_3d.h"
#include "engine/platform/input_handler_glfw.h"
#include "engine/platform/window_glfw.h"
#include "engine/scene/scene_3d.h"
#include "engine/scene/third_person_camera.h"
#include "game/effects/status_visuals.h"
#include "game/front/front_screen.h"
#include "game/level/level_scene.h"
#include "game/net/remote_players.h"
#include "game/world/monster.h"
#include "game/world/player.h"
#include "game/world/skills.h"
#include "game/world/world_units.h"

// Last: it brings the engine's class zorl, which hides the namespace's name from the
// engine headers read after it.
#include "game/main/play_state.h"

#include <algorithm>

namespace vessarine {

bool world_in_play(const player* user, const zorl::terrain_3d* terrain, bool playing)
{
    return user != nullptr && terrain != nullptr && playing;
}

bool world_in_play(const play_state& state)
{
    // A missing front screen counts as not playing, and is tested before it is asked.
    return world_in_play(state.hero.user.get(), state.terrain.get(), state.front && state.front->playing());
}

glm::vec2 window_size(const zorl::window_glfw& window) { return {float(window.width), float(window.height)}; }

zorl::ray cursor_ray(const zorl::scene_3d& scene, glm::vec2 cursor, glm::vec2 viewport)
{
    return scene.camera()->screen_ray(cursor, viewport);
}

zorl::ray cursor_ray(const play_state& state)
{
    // Without an input handler the cursor is taken to be at 0, 0. The window, the scene and its
    // camera have no such fallback and must exist.
    const glm::vec2 cursor =
        state.input ? glm::vec2(float(state.input->cursor_x()), float(state.input->cursor_y())) : glm::vec2(0.0f);
    return cursor_ray(*state.world_scene, cursor, window_size(*state.window));
}

std::optional<zorl::ray> ray_under_cursor(const play_state& state)
{
    // Checks each pointer that cursor_ray goes on to dereference, so callers unsure of the state
    // should come through here.
    if (!state.window || !state.input || !state.world_scene || !state.world_scene->camera())
        return std::nullopt;
    return cursor_ray(state);
}

void target_unit_ahead(const world_units& units, player& user, float camera_yaw)
{
    // The camera's yaw is turned by half a circle for the search, 30 becoming 210. When nothing is
    // found the user keeps the present target.
    if (auto ahead = units.target_ahead(user, camera_yaw + 180.0f, 60.0f))
        user.set_target(std::move(ahead));
}

void target_unit_ahead(play_state& state)
{
    if (state.hero.user && state.camera)
        target_unit_ahead(state.units, *state.hero.user, state.camera->yaw());
}

std::shared_ptr<zorl::gltf_instance_3d> model_of_unit(const std::shared_ptr<unit>& who, const player* user,
                                                      const remote_players& others)
{
    // The user's own unit gets no model from here, just like an unknown one, so callers must
    // expect null.
    if (!who || who.get() == user)
        return nullptr;
    if (const auto* creature = dynamic_cast<const monster*>(who.get()))
        return creature->instance();
    // A unit that is no monster is looked up among the other players by address, not by id.
    for (const auto& [id, avatar] : others.avatars) {
        if (avatar && avatar->unit.get() == who.get())
            return avatar->instance;
    }
    return nullptr;
}

int status_style(const std::string& status_id)
{
    // The underscore is part of the match: "ice_x" gives 1, but "ice" alone gives 3.
    if (status_id.starts_with("fire_"))
        return 0;
    if (status_id.starts_with("ice_"))
        return 1;
    if (status_id.starts_with("lightning_"))
        return 2;
    return 3;
}

void update_status_visuals(std::map<std::uint32_t, std::unique_ptr<status_visuals>>& looks,
                           const std::shared_ptr<zorl::scene_3d>& scene, std::uint32_t key, const unit& who, float dt)
{
    const status_effect* shown = nullptr;
    // The first ward or guarded effect in list order decides the look; other kinds show nothing
    // here.
    for (const status_effect& effect : who.effects().list()) {
        if (effect.kind == status_kind::ward || effect.kind == status_kind::guarded) {
            shown = &effect;
            break;
        }
    }
    if (!shown) {
        // Destroys the visuals once no such effect is left; a key that is absent does no harm.
        looks.erase(key);
        return;
    }
    // A new key yields a null entry, which is filled at once, so later frames reuse the same
    // visuals.
    std::unique_ptr<status_visuals>& motes = looks[key];
    if (!motes)
        motes = std::make_unique<status_visuals>(scene);
    // The colour for guarded. A ward starts from a pale blue and takes its skill's spell colour
    // when its id names a known skill.
    glm::vec3 colour{0.78f, 0.82f, 0.88f};
    if (shown->kind == status_kind::ward) {
        colour = {0.7f, 0.8f, 1.0f};
        if (const skill* from = find_skill(shown->id))
            colour = {from->spell.colour[0], from->spell.colour[1], from->spell.colour[2]};
    }
    motes->show(who.position(), colour, status_style(shown->id), who.height());
    motes->animate(dt);
}

bool camera_obstructed(const level_scene& scene, const zorl::ray& ray, float max_distance, float& distance)
{
    float hit = 0.0f;
    // Without a hit, distance keeps the caller's value.
    if (!scene.cast_ray_at_blockers(ray, max_distance, hit))
        return false;
    // Stops 0.35 short of the blocker but never behind the ray's start: a hit at 2 gives 1.65, one
    // at 0.2 gives 0.
    distance = std::max(0.0f, hit - 0.35f);
    return true;
}

void give_blocker_query(player& user, const level_scene& scene)
{
    // The query holds the scene by reference, so the scene must outlive it or the player must be
    // given another query first.
    user.set_blocker_query([&scene](const glm::vec3& position, float radius) {
        return scene.resolve_blocker_collisions(position, radius);
    });
}

std::vector<std::string> empty_slot_texts() { return std::vector<std::string>(32); }

} // namespace vessarine
