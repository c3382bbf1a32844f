/*
 * Builds two small 3D backdrops piece by piece, so that loading can be spread over many calls.
 * load_slice steps the shown backdrop and, once that one reports done, the other too. load_step
 * keeps no stage counter: it picks the next piece from what the backdrop already holds, first the
 * level with its camera, then the waiting props, then the hero. A hero that is set therefore marks
 * a finished backdrop, and ready and update go by it. unload empties those same members, which
 * sends a backdrop that has not failed back to the first piece.
 */
#include "game/front/character_stage.h"

#include "engine/console.h"
#include "engine/scene/scene_3d.h"
#include "engine/scene/third_person_camera.h"
#include "engine/terrain/terrain_3d.h"
#include "game/front/character_preview.h"
#include "game/level/level_reader.h"
#include "game/level/level_scene.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace vessarine {

namespace {

constexpr float hero_facing = -75.0f;                                   // degrees
// One nanosecond short of 6 ms and compared with ">", so a step that has taken exactly 6 ms stops.
constexpr auto build_step_budget = std::chrono::nanoseconds(5'999'999); // a step stops above this
constexpr auto slow_slice = std::chrono::nanoseconds(100'999'999);      // a slice above this is reported

// At least 600, else 50 beyond the fog: fog ending at 500 gives 600, at 700 gives 750.
float far_plane_for(float fog_far)
{
    const float far = fog_far + 50.0f;
    return far > 600.0f ? far : 600.0f;
}

} // namespace

// Defaulted here and not in the header, where level_scene and character_preview are only declared:
// a unique_ptr needs the whole type to delete it.
character_stage::backdrop::backdrop() = default;
character_stage::backdrop::~backdrop() = default;
character_stage::backdrop::backdrop(backdrop&&) noexcept = default;
character_stage::backdrop& character_stage::backdrop::operator=(backdrop&&) noexcept = default;

character_stage::character_stage(std::shared_ptr<zorl::shader> shader_, preview_wardrobe* wardrobe_,
                                 std::string assets_dir_, std::string levels_dir_)
    : shader(std::move(shader_))
    , wardrobe(wardrobe_)
    , assets_dir(std::move(assets_dir_))
    , levels_dir(std::move(levels_dir_))
    , clock_([] { return std::chrono::steady_clock::now(); })
{
    for (std::size_t i = 0; i < backdrops.size(); ++i)
        backdrops[i].side = stage_sides[i];
}

character_stage::~character_stage() { unload(); }

// Progress on the side left behind is kept; the next load_slice merely starts with the other one.
void character_stage::set_side(const std::string& side) { current_side = side == "smorcs" ? 1 : 0; }

bool character_stage::ready() const { return current().hero != nullptr; }

character_preview* character_stage::hero_preview() const { return current().hero.get(); }

std::shared_ptr<zorl::scene_3d> character_stage::scene() const { return current().scene; }

glm::vec3 character_stage::clear_colour() const { return current().clear_colour; }

std::string character_stage::level_path(std::size_t index) const
{
    return levels_dir + "/" + stage_level_names[index] + ".json";
}

// Only the x scale counts: a prop scaled (2, 30, 2) is not large unless its model lies under
// "buildings/".
bool character_stage::is_large_prop(const struct level::prop& prop)
{
    return (prop.model.size() >= 10 && prop.model.starts_with("buildings/")) || prop.scale.x >= 10.0f;
}

bool character_stage::load_slice()
{
    const auto started = clock_();
    // A failed side also counts as done, so it does not hold up the other.
    bool done = load_step(backdrops[current_side]);
    if (done)
        done = load_step(backdrops[1 - current_side]);
    const auto took = clock_() - started;
    if (took > slow_slice) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
        zorl::console_green({"character stage: a slice took", std::to_string(ms), "ms"});
    }
    return done;
}

bool character_stage::load_step(backdrop& into)
{
    if (into.hero)
        return true;
    if (into.failed)
        return true;
    if (!into.level_scene) {
        // The index comes from the address, so into has to be an element of backdrops, not a copy.
        const std::size_t index = &into == &backdrops[1] ? 1 : 0;
        level_step(into, index);
        return into.failed;
    }
    if (into.next_prop < into.pending.size()) {
        build_step(into);
        return false;
    }
    hero_step(into);
    return true;
}

void character_stage::level_step(backdrop& into, std::size_t index)
{
    level record;
    try {
        record = load_level(level_path(index));
    } catch (const std::exception& e) {
        zorl::console_red({"character stage: could not load", stage_level_names[index], "--", e.what()});
        into.failed = true;
        return;
    }

    into.pending = std::move(record.props);
    // Stable, so file order holds within each group: barrel, tower, crate, hall becomes tower,
    // hall, barrel, crate.
    std::stable_sort(
        into.pending.begin(), into.pending.end(),
        [](const struct level::prop& a, const struct level::prop& b) { return is_large_prop(a) && !is_large_prop(b); });
    into.next_prop = 0;
    // apply_level gets a record without these lists; the props moved to pending are placed later
    // by build_step.
    record.props.clear();
    record.npcs.clear();
    record.portals.clear();
    record.monster_slots.clear();

    into.scene = std::make_shared<zorl::scene_3d>();
    into.scene->set_shader(shader);
    into.level_scene = std::make_unique<level_scene>(into.scene, assets_dir);
    into.level_scene->apply_level(record, {});

    // The origin if the level has no spawn. Terrain, where there is some, replaces the height, and
    // the camera target below relies on the result.
    into.stand_point = glm::vec3(0.0f);
    into.clear_colour = record.sky.horizon;
    if (!record.spawns.empty())
        into.stand_point = record.spawns.front().position;
    if (const auto ground = into.level_scene->terrain())
        into.stand_point.y = ground->height_at(into.stand_point.x, into.stand_point.z);

    auto camera = std::make_shared<zorl::third_person_camera>();
    camera->set_fov(45.0f);
    camera->set_near_plane(0.1f);
    camera->set_far_plane(far_plane_for(record.fog.far));
    camera->set_pitch_limits(-30.0f, 60.0f);
    camera->set_min_distance(0.5f);
    camera->set_ground_clearance(0.2f);
    camera->set_zoom_rate(400.0f);
    camera->set_target_height(0.55f);
    camera->set_distance(4.9f);
    camera->set_yaw(0.0f);
    camera->set_pitch(-3.0f);
    camera->set_target(into.stand_point);
    camera->update(1.0f);
    into.scene->set_camera(camera);
    into.camera = std::move(camera);
}

// Needs at least one waiting prop, which load_step checks. It always places one, then goes on only
// through small props within the budget: tower and hall take a step each, barrel and crate may
// share one.
void character_stage::build_step(backdrop& into)
{
    const auto started = clock_();
    for (;;) {
        const struct level::prop& placed = into.pending[into.next_prop];
        into.level_scene->add_prop(placed);
        ++into.next_prop;
        if (is_large_prop(placed))
            return;
        if (into.next_prop >= into.pending.size())
            return;
        if (is_large_prop(into.pending[into.next_prop]))
            return;
        if (clock_() - started > build_step_budget)
            return;
    }
}

void character_stage::hero_step(backdrop& into)
{
    into.hero = std::make_unique<character_preview>(into.scene, wardrobe, assets_dir, into.stand_point, hero_facing);
    into.pending.clear();
}

void character_stage::update(float dt)
{
    backdrop& shown = current();
    if (!shown.hero)
        return;
    // Both sides share this time, so a change of side carries the sway on.
    time_ += dt;
    shown.level_scene->animate(dt);
    // Yaw swings between -1.6 and 1.6, pitch between -3.5 and -2.5, at different rates so that the
    // two do not move in step.
    shown.camera->set_yaw(1.6f * std::sin(0.21f * time_));
    shown.camera->set_pitch(0.5f * std::sin(0.13f * time_ + 1.0f) - 3.0f);
    shown.camera->update(dt);
}

void character_stage::unload()
{
    for (backdrop& each : backdrops) {
        // The hero and the level scene were built on the scene, so they go before it.
        each.hero.reset();
        each.level_scene.reset();
        each.pending.clear();
        each.next_prop = 0;
        each.camera.reset();
        // What the level scene placed stays in the scene, and keeps it alive, until
        // it is taken out.
        if (each.scene)
            zorl::empty_scene(*each.scene);
        each.scene.reset();
    }
}

void character_stage::clear_heroes()
{
    for (backdrop& each : backdrops)
        if (each.hero)
            each.hero->clear();
}

} // namespace vessarine
