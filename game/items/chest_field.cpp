/*
 * Keeps the list of loot chests lying on the ground and carries each from placement to removal.
 * Spawning loads one shared model on first need, sets an instance of it on the terrain and appends
 * a chest to the list; an announced chest then gets its id and owner flag on that last entry. The
 * searches scan the same list, while update ages it and erases what has expired. The chest
 * pointers that searches return are borrowed, so they end when update or clear drops the chest.
 */
#include "game/items/chest_field.h"

#include "engine/console.h"
#include "engine/model/animator.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/model/model_gltf.h"
#include "engine/scene/scene_3d.h"
#include "engine/terrain/terrain_3d.h"
#include "game/data/asset_path.h"

#include <exception>
#include <utility>

namespace vessarine {

chest::chest(std::uint32_t id, std::shared_ptr<zorl::gltf_instance_3d> model, glm::vec3 position, loot contents)
    : id_(id)
    , model_(std::move(model))
    , position_(position)
    , contents_(std::move(contents))
{
}

loot chest::open()
{
    if (opened_)
        return {};
    opened_ = true;
    if (model_) {
        if (auto animator = model_->animator())
            animator->play("Open", false);
    }
    loot out = std::move(contents_);
    // Moving leaves plain numbers such as the coins as they were, so this reset is what makes
    // contents() empty after opening.
    contents_ = {};
    return out;
}

bool chest::within(glm::vec3 point, float reach) const
{
    const float dx = point.x - position_.x;
    const float dz = point.z - position_.z;
    // Comparing squares saves the square root, and the edge counts as inside: with reach 3, an
    // offset of 3 along x gives 9 <= 9.
    return dx * dx + dz * dz <= reach * reach;
}

void chest::advance(float dt)
{
    age_ += dt;
    if (opened_)
        open_time_ += dt;
}

// Opening switches to the second clock, so a chest opened at an age of 19.9 s still stays its full
// 1.6 s.
bool chest::expired() const { return opened_ ? open_time_ >= open_seconds : age_ >= unopened_seconds; }

chest_field::chest_field(std::shared_ptr<zorl::scene_3d> scene, std::string assets_folder)
    : scene_(std::move(scene))
    , assets_folder_(std::move(assets_folder))
{
}

chest_field::~chest_field() { clear(); }

void chest_field::set_terrain(std::shared_ptr<zorl::terrain_3d> terrain) { terrain_ = std::move(terrain); }

std::optional<std::uint32_t> chest_field::spawn(glm::vec3 position, loot contents)
{
    if (contents.items.empty() && contents.coins < 1)
        return std::nullopt;
    // A failed load leaves the model null, so the next placement tries the file again.
    if (!chest_model_) {
        try {
            chest_model_ = std::make_shared<zorl::model_gltf>(asset_file_path(assets_folder_, model_name));
        } catch (const std::exception& error) {
            zorl::console_red({"loot: could not load", model_name, ":", error.what()});
            return std::nullopt;
        }
    }
    glm::vec3 at = position;
    // Without a terrain the caller's height is kept.
    if (terrain_)
        at.y = terrain_->height_at(at.x, at.z);
    std::shared_ptr<zorl::gltf_instance_3d> instance = chest_model_->make_gltf_instance();
    if (!instance)
        return std::nullopt;
    if (scene_)
        scene_->add_child(instance);
    instance->set_render_layer(1);
    // The number is taken only after the last early return, so a failed placement uses up no id.
    const std::uint32_t id = next_id_++;
    instance->set_position(at);
    instance->set_scale(glm::vec3(0.5f));
    // Each chest has its own allocation, so a pointer from find stays valid when the vector grows.
    chests_.push_back(std::make_unique<chest>(id, std::move(instance), at, std::move(contents)));
    return id;
}

bool chest_field::spawn_with_id(std::uint32_t loot_id, glm::vec3 position, loot contents, bool mine)
{
    if (!spawn(position, std::move(contents)))
        return false;
    // spawn has just appended the chest, so back() is the new one; its counter id is overwritten
    // here.
    chests_.back()->set_id(loot_id);
    chests_.back()->set_mine(mine);
    return true;
}

nearest_chest chest_field::nearest_within_reach(glm::vec3 point, bool own_only) const
{
    nearest_chest best;
    for (const auto& c : chests_) {
        if (c->is_open() || (own_only && !c->is_mine()) || !c->within(point, reach))
            continue;
        const float dx = point.x - c->position().x;
        const float dz = point.z - c->position().z;
        const float d = dx * dx + dz * dz;
        // Strictly nearer only: on a tie the earlier placed chest stays.
        if (!best.found || d < best.distance_squared)
            best = {c.get(), d};
    }
    return best;
}

nearest_chest chest_field::nearest_closed(glm::vec3 point) { return nearest_within_reach(point, true); }

nearest_chest chest_field::nearest(glm::vec3 point) { return nearest_within_reach(point, false); }

chest* chest_field::find(std::uint32_t loot_id)
{
    for (const auto& c : chests_)
        if (c->id() == loot_id)
            return c.get();
    return nullptr;
}

void chest_field::open_by_id(std::uint32_t loot_id)
{
    if (chest* c = find(loot_id))
        c->open();
}

void chest_field::update(float dt)
{
    // Ageing comes first, so a chest whose time runs out in this step is removed in the same call.
    for (const auto& c : chests_)
        c->advance(dt);
    std::erase_if(chests_, [this](const std::unique_ptr<chest>& c) {
        if (!c->expired())
            return false;
        if (scene_ && c->model())
            scene_->remove_child(c->model());
        return true;
    });
}

void chest_field::clear()
{
    for (const auto& c : chests_)
        if (scene_ && c->model())
            scene_->remove_child(c->model());
    chests_.clear();
}

} // namespace vessarine
