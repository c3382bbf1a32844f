/*
 * Keeps a moving patch of grass cells around a centre point. Each update call scans the cells near
 * that point, builds a mesh for missing ones and attaches it to the scene node, then detaches
 * cells left far behind. The cell map is the record of what has been tried: a key with a null mesh
 * means the cell was worked out and stayed bare. A cell's look depends on its seed and on the
 * terrain at the time it grows, and it stays as built until it is dropped or the terrain is set
 * again.
 */
#include "engine/terrain/grass.h"

#include "engine/scene/material.h"
#include "engine/gpu/mesh_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/terrain/seeded_random.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/gpu/vertex.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vessarine {

namespace {

constexpr float cell_size = 6.0f;    // metres
constexpr float grow_reach = 484.0f; // squared metres: cells within 22 m grow
// The gap between the two distances stops a cell near the edge from being built and dropped
// repeatedly as the centre moves back and forth: one grown at 22 m stays until it is more than 28
// m away.
constexpr float keep_reach = 784.0f; // squared metres: cells beyond 28 m go
constexpr int grown_per_update = 6;
constexpr int tufts_per_cell = 7;
constexpr int blades_per_tuft = 9;
// Outputs a tuft takes whether it grows or not: its place (2), its colour (1) and
// six for each blade.
constexpr int draws_per_tuft = 2 + 1 + 6 * blades_per_tuft;

// A plain, case-sensitive substring search over the whole path, so a folder name counts too, and
// "sandstone" matches through "sand".
bool bare_texture(const std::string& path)
{
    for (const char* word : {"path", "dirt", "sand", "rock", "snow"})
        if (path.find(word) != std::string::npos)
            return true;
    return false;
}

glm::vec3 mix(const glm::vec3& a, const glm::vec3& b, float t) { return a * (1.0f - t) + b * t; }

// A cell index from a world coordinate, held well inside int so that the
// neighbourhood around it cannot overflow.
int cell_index(float v)
{
    return static_cast<int>(std::clamp(std::floor(static_cast<double>(v) / cell_size), -1.0e9, 1.0e9));
}

// The result's y holds a world z. Cell 0 is centred at 3 m and cell -1 at -3 m.
glm::vec2 cell_centre(int x, int z)
{
    return {cell_size * (static_cast<float>(x) + 0.5f), cell_size * (static_cast<float>(z) + 0.5f)};
}

} // namespace

grass::grass(std::shared_ptr<zorl::object_3d> node) : node_(std::move(node)) {}

grass::~grass() { clear(); }

void grass::set_terrain(std::shared_ptr<zorl::terrain_3d> terrain)
{
    // The old cells were shaped to the old terrain's heights, so they go before it is replaced.
    clear();
    terrain_ = std::move(terrain);
    bare_layers_.clear();
    if (!terrain_)
        return;
    for (const zorl::terrain_paint_layer& layer : terrain_->paint_layers())
        bare_layers_.push_back(bare_texture(layer.texture));
}

void grass::clear()
{
    for (auto& [key, cell] : cells_)
        if (cell && node_)
            node_->remove_child(cell);
    cells_.clear();
}

std::uint32_t grass::cell_seed(int x, int z)
{
    // Unsigned arithmetic wraps, so negative cell coordinates are well defined here.
    std::uint32_t h = (static_cast<std::uint32_t>(x) * 73856093u) ^ (static_cast<std::uint32_t>(z) * 19349663u);
    h ^= h >> 13;
    h *= 1540483477u;
    h ^= h >> 15;
    return h;
}

bool grass::grows_at(float x, float z) const
{
    if (!terrain_)
        return false;
    // For a unit normal, y is the cosine of the slope, so ground steeper than about 37 degrees is
    // refused.
    if (terrain_->normal_at(x, z).y < 0.8f)
        return false;
    const std::vector<std::uint8_t>& weights = terrain_->paint_weights();
    const std::size_t n = static_cast<std::size_t>(terrain_->samples_per_side());
    // Without a full set of weights for the known layers the ground counts as unpainted; this also
    // keeps the reads below within the array.
    if (weights.empty() || bare_layers_.empty() || weights.size() < bare_layers_.size() * n * n)
        return true;
    // A NaN would pass through the clamp below, and converting it to int is undefined.
    if (!std::isfinite(x) || !std::isfinite(z))
        return true;
    // The nearest sample, found in the terrain's own coordinates like its normal.
    const glm::vec3 origin = terrain_->position();
    const float step = terrain_->size() / static_cast<float>(terrain_->resolution());
    const float half = terrain_->size() * 0.5f, last = static_cast<float>(terrain_->resolution());
    // With a size of 100, a resolution of 50 and the origin at 0, the step is 2, and x = 3.2 gives
    // 53.2 / 2 = 26.6, so sample 27.
    const int j = static_cast<int>(std::clamp(std::round((x - origin.x + half) / step), 0.0f, last));
    const int i = static_cast<int>(std::clamp(std::round((z - origin.z + half) / step), 0.0f, last));
    const std::size_t base = terrain_->weight_index(j, i);
    float bare = 0.0f;
    for (std::size_t k = 0; k < bare_layers_.size(); ++k)
        if (bare_layers_[k])
            bare += static_cast<float>(weights[base + k]) / 255.0f;
    // Bare layers add up: a total weight of 89 out of 255 (0.349) still grows, 90 (0.353) does
    // not.
    return bare < 0.35f;
}

std::shared_ptr<zorl::mesh_instance_3d> grass::grow_cell(int x, int z) const
{
    if (!terrain_)
        return nullptr;
    zorl::seeded_random random(cell_seed(x, z));
    const glm::vec2 centre = cell_centre(x, z);
    const float centre_height = terrain_->height_at(centre.x, centre.y);

    std::vector<zorl::vertex> vertices;
    std::vector<std::uint32_t> indices;
    for (int tuft = 0; tuft < tufts_per_cell; ++tuft) {
        const float tuft_x = centre.x + (random.unit() - 0.5f) * cell_size;
        const float tuft_z = centre.y + (random.unit() - 0.5f) * cell_size;
        if (!grows_at(tuft_x, tuft_z)) {
            // The two place draws are already used, so the other 55 are skipped. Later tufts then
            // keep their places and shapes whether or not this one grew; a change to the draws
            // below must be matched in draws_per_tuft.
            random.discard(draws_per_tuft - 2);
            continue;
        }
        // One draw for both blends, so all blades of a tuft share their colours.
        const float t = random.unit();
        const glm::vec3 base = mix({0.10f, 0.24f, 0.05f}, {0.16f, 0.28f, 0.06f}, t);
        const glm::vec3 tip = mix({0.36f, 0.62f, 0.16f}, {0.62f, 0.66f, 0.24f}, t);
        for (int blade = 0; blade < blades_per_tuft; ++blade) {
            const float root_x = tuft_x + (random.unit() - 0.5f) * 0.9f;
            const float root_z = tuft_z + (random.unit() - 0.5f) * 0.9f;
            const float height = random.uniform(0.28f, 0.70f);
            const float a = random.unit() * 6.2831855f;
            const float lean = (random.unit() - 0.5f) * 0.35f;
            const float w = random.uniform(0.05f, 0.10f);
            // Vertices are relative to the cell's centre and its ground height, which become the
            // instance's position below.
            const float dx = root_x - centre.x, dz = root_z - centre.y;
            // Blades start 2 cm below the ground.
            const float dy = terrain_->height_at(root_x, root_z) - centre_height - 0.02f;
            const float c = std::cos(a), s = std::sin(a);

            const std::uint32_t first = static_cast<std::uint32_t>(vertices.size());
            zorl::vertex v;
            v.normal = {0.0f, 1.0f, 0.0f};
            v.colour = base;
            v.position = {dx - w * c, dy, dz - w * s};
            v.uv = {0.0f, 0.0f};
            vertices.push_back(v);
            v.position = {dx + w * c, dy, dz + w * s};
            v.uv = {1.0f, 0.0f};
            vertices.push_back(v);
            v.colour = tip;
            // The tip leans at right angles to the blade's width, which runs along (c, s).
            v.position = {dx - lean * s, dy + height, dz + lean * c};
            v.uv = {0.5f, 1.0f};
            vertices.push_back(v);
            indices.insert(indices.end(), {first, first + 1, first + 2});
        }
    }
    if (vertices.empty())
        return nullptr;

    auto mesh = std::make_shared<zorl::mesh_3d>(vertices, indices, nullptr);
    auto cell = std::make_shared<zorl::mesh_instance_3d>(mesh);
    auto surface = std::make_shared<zorl::material>();
    surface->set_ambient(glm::vec3(1.0f));
    surface->set_diffuse(glm::vec3(1.0f));
    surface->set_specular(glm::vec3(0.0f));
    cell->set_material(surface);
    cell->set_position({centre.x, centre_height, centre.y});
    cell->set_render_layer(1);
    return cell;
}

void grass::update(const glm::vec3& centre)
{
    if (!terrain_ || !node_)
        return;
    if (!std::isfinite(centre.x) || !std::isfinite(centre.z))
        return;
    const int cx = cell_index(centre.x), cz = cell_index(centre.z);
    // Measured on the ground plane to the cell's centre, not to its nearest edge.
    auto distance_squared = [&](int x, int z) {
        const glm::vec2 c = cell_centre(x, z);
        const float dx = c.x - centre.x, dz = c.y - centre.z;
        return dx * dx + dz * dz;
    };

    int grown = 0;
    // Four cells each way are enough: a fifth cell's centre is at least 27 m away, beyond the
    // growing distance. Cells over the limit wait for later calls, and bare ones count towards it
    // because they cost a search too.
    for (int z = cz - 4; z <= cz + 4 && grown < grown_per_update; ++z) {
        for (int x = cx - 4; x <= cx + 4 && grown < grown_per_update; ++x) {
            if (distance_squared(x, z) > grow_reach || cells_.count({x, z}))
                continue;
            std::shared_ptr<zorl::mesh_instance_3d> cell = grow_cell(x, z);
            if (cell)
                node_->add_child(cell);
            // Kept even when empty, so bare ground is not grown again.
            cells_.emplace(std::make_pair(x, z), std::move(cell));
            ++grown;
        }
    }

    for (auto it = cells_.begin(); it != cells_.end();) {
        if (distance_squared(it->first.first, it->first.second) > keep_reach) {
            if (it->second)
                node_->remove_child(it->second);
            it = cells_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace vessarine
