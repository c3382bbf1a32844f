// vessarine::grass: procedural grass on a level's terrain around the player. The
// ground is cut into 6 by 6 metre cells; each cell near the player gets one mesh of
// blades from a random sequence seeded by the cell's coordinates, so a cell always
// looks the same when it comes back. Grass grows only on gentle ground that is not
// painted with bare-ground layers (paths, dirt, sand, rock, snow).
//
// One object for the whole run; main thread only (per-frame update, level entry).
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace zorl {
class object_3d;
class mesh_instance_3d;
class terrain_3d;
} // namespace zorl

namespace vessarine {

class grass {
public:
    // Cell meshes become children of the node (the world's scene).
    explicit grass(std::shared_ptr<::zorl::object_3d> node);
    ~grass();
    grass(const grass&) = delete;
    grass& operator=(const grass&) = delete;

    // Drops every cell, then keeps the terrain and finds its bare paint layers.
    void set_terrain(std::shared_ptr<::zorl::terrain_3d> terrain);
    // Grows up to six missing cells within 22 m of the centre and drops cells
    // farther than 28 m.
    void update(const glm::vec3& centre);
    // Takes every cell out of the node and forgets it.
    void clear();
    // Whether grass may grow at the world point.
    bool grows_at(float x, float z) const;
    // One cell's blades; null when none grew (or there is no terrain).
    std::shared_ptr<::zorl::mesh_instance_3d> grow_cell(int x, int z) const;

    // The seed of cell (x, z)'s random sequence.
    static std::uint32_t cell_seed(int x, int z);
    // Cells grown so far, null where nothing grew, by (x, z).
    const std::map<std::pair<int, int>, std::shared_ptr<::zorl::mesh_instance_3d>>& cells() const { return cells_; }

private:
    std::shared_ptr<::zorl::object_3d> node_;
    std::shared_ptr<::zorl::terrain_3d> terrain_;
    std::vector<bool> bare_layers_;
    std::map<std::pair<int, int>, std::shared_ptr<::zorl::mesh_instance_3d>> cells_;
};

} // namespace vessarine
