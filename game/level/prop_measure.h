// Measurements the level scene takes of a prop's model, once per model path: its
// bounding box, its footprint (the extent of its lower part, which is what a walker
// bumps into), whether it is a tree (which blocks by its trunk alone) and how thick
// that trunk is. Pure functions over vertex lists; any thread.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace zorl {
struct vertex;
}

namespace vessarine {

// A model's box in its own units; all zero for a model without vertices.
struct model_bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
};

// Grows a box point by point; the first point sets both corners.
struct bounds_builder {
    model_bounds box;
    bool empty = true;
    void add(const glm::vec3& point);
};

// Half extents (x, z) of the vertices that lie no higher than the cut: the lowest y
// plus max(35 % of the height, 1 unit). (0, 0) without vertices. Positions are
// taken as they are, without node transforms.
glm::vec2 footprint_of_vertices(const std::vector<const std::vector<zorl::vertex>*>& meshes);

// The path, in any case, holds "tree" and not "stump".
bool is_tree_model(const std::string& path);

// The circle a tree trunk blocks: 3.5 % of the tree's scaled height, 0.25 to 0.6.
float tree_trunk_radius(float model_height, float scale_y);

} // namespace vessarine
