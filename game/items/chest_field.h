// The loot chests of the current level: each dropped loot lies on the ground as a
// small chest model until it is opened (it plays its "Open" clip and goes 1.6 s
// later) or until it has lain unopened for 20 s. The field finds the nearest closed
// chest of the local player within reach and opens the chests the server says were
// taken. Chest ids are the server's unsigned 32-bit loot ids. Main thread only.
#pragma once

#include "game/items/loot.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorl {
class gltf_instance_3d;
class model_gltf;
class scene_3d;
class terrain_3d;
} // namespace zorl

namespace vessarine {

class chest {
public:
    static constexpr float open_seconds = 1.6f;   // an opened chest stays this long
    static constexpr float unopened_seconds = 20; // an unopened one this long

    chest(std::uint32_t id, std::shared_ptr<zorl::gltf_instance_3d> model, glm::vec3 position, loot contents);

    // Plays "Open" once and hands the contents out; an opened chest gives nothing.
    vessarine::loot open();
    std::uint32_t id() const { return id_; }
    void set_id(std::uint32_t id) { id_ = id; }
    glm::vec3 position() const { return position_; }
    bool is_open() const { return opened_; }
    bool is_mine() const { return mine_; }
    void set_mine(bool mine) { mine_ = mine; }
    const std::shared_ptr<zorl::gltf_instance_3d>& model() const { return model_; }
    const vessarine::loot& contents() const { return contents_; }
    // On the ground plane: the height is ignored.
    bool within(glm::vec3 point, float reach) const;
    void advance(float dt);
    bool expired() const;

private:
    std::uint32_t id_;
    std::shared_ptr<zorl::gltf_instance_3d> model_;
    glm::vec3 position_; // world; y is the ground height
    vessarine::loot contents_;
    bool opened_ = false;
    bool mine_ = true;
    float age_ = 0;       // seconds since placed
    float open_time_ = 0; // seconds since opened
};

struct nearest_chest {
    chest* found = nullptr;
    float distance_squared = 0; // on the ground plane
};

class chest_field {
public:
    // How near, on the ground, the player must stand to open a chest.
    static constexpr float reach = 3.0f;
    static constexpr const char* model_name = "scenery/Chest.glb";

    chest_field(std::shared_ptr<zorl::scene_3d> scene, std::string assets_folder);
    ~chest_field();
    chest_field(const chest_field&) = delete;
    chest_field& operator=(const chest_field&) = delete;

    // Later placements stand on it.
    void set_terrain(std::shared_ptr<zorl::terrain_3d> terrain);
    // The new chest's id (the field's own counter); none when nothing was placed (an
    // empty loot, or no chest model).
    std::optional<std::uint32_t> spawn(glm::vec3 position, vessarine::loot contents);
    // A chest the server announced; answers whether one was placed.
    bool spawn_with_id(std::uint32_t loot_id, glm::vec3 position, vessarine::loot contents, bool mine);
    // The nearest closed own chest within reach; on a tie the earlier placed one.
    nearest_chest nearest_closed(glm::vec3 point);
    // The same whoever owns the chest: the nearest closed chest within reach.
    nearest_chest nearest(glm::vec3 point);
    // The first chest with that id.
    chest* find(std::uint32_t loot_id);
    // Opens the chest and drops what it held: the server gave it to whoever took it.
    void open_by_id(std::uint32_t loot_id);
    void update(float dt);
    // Every chest goes; the id counter goes on.
    void clear();
    std::size_t count() const { return chests_.size(); }
    const std::vector<std::unique_ptr<chest>>& chests() const { return chests_; }

private:
    nearest_chest nearest_within_reach(glm::vec3 point, bool own_only) const;

    std::shared_ptr<zorl::scene_3d> scene_;
    std::shared_ptr<zorl::terrain_3d> terrain_;
    std::shared_ptr<zorl::model_gltf> chest_model_; // loaded on the first placement
    std::string assets_folder_;
    std::vector<std::unique_ptr<chest>> chests_; // in placement order
    std::uint32_t next_id_ = 1;
};

} // namespace vessarine
