// zorl::terrain_3d: the ground of a level, a square height field of one mesh, drawn
// in square parts of its cells (each within its own sphere, those out of sight left
// out), so that a point light lights only the parts it reaches.
// Heights come from sculpted samples, a height function, or generated noise; the
// terrain answers height, normal, slope, bounds and ray queries, takes sculpt and
// paint strokes, colours its mesh by checker, height bands, cliffs and paint layers,
// makes the level's map picture, and strews model instances over itself.
//
// Coordinates called "local" are world coordinates minus the terrain's position;
// the queries ignore its rotation and scale. Sample (j, i) counts j along x and i
// along z, 0..resolution each; per-sample arrays are stored row by row along z.
//
// Made with std::make_shared; main thread only. Building the mesh needs the GL
// context, so construction and every setter that rebuilds need it current.
#pragma once

#include "engine/scene/mesh_instance_3d.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zorl {

class texture;
class model;
struct ray;
struct vertex;

struct terrain_colour_band {
    float height = 0.0f;    // local units: where the band's colour is reached
    glm::vec3 colour{0.0f}; // 0..1 per channel
};

struct terrain_paint_layer {
    std::string name = "layer";
    // Painted into the vertex colours where the layer has no texture, and into the
    // map picture always.
    glm::vec3 colour{0.5f};
    // Path of the layer's texture; the caller loads it (set_paint_texture).
    std::string texture;
    // Repetitions of the texture across the terrain; the shader gets at least 0.01.
    float tiling = 24.0f;
};

// Settings of a generated terrain; the field names are the level file's keys.
struct terrain_noise {
    std::int32_t seed = 1337;
    float frequency = 0.02f;  // per world unit
    std::int32_t octaves = 4; // below 1 acts as 1
    float lacunarity = 2.0f;
    float gain = 0.5f;
    float amplitude = 6.0f;     // world units: the height of noise value 1
    float flat_radius = 0.0f;   // world units kept flat around the centre; <= 0 none
    float flat_falloff = 12.0f; // world units over which the flat centre rises
    float edge_falloff = 0.0f;  // world units over which the noise fades at the edges; <= 0 none

    bool operator==(const terrain_noise&) const = default;
};

struct terrain_scatter {
    std::uint32_t seed = 1;
    std::int32_t count = 0;     // <= 0 places none
    float max_slope = 90.0f;    // degrees
    float min_height = -1.0e9f; // world y
    float max_height = 1.0e9f;  // world y
    float clear_radius = 0.0f;  // world units around the centre kept clear when above 0
    float margin = -1.0f;       // world units kept from the edges when 0 or more
    float min_scale = 1.0f;
    float max_scale = 1.0f;
    bool random_yaw = false;
    bool align_to_normal = false;
    std::int32_t attempts = 16; // tries per instance; below 1 acts as 1
};

class terrain_3d : public mesh_instance_3d {
public:
    using height_function = std::function<float(float x, float z)>;
    using instance_factory = std::function<std::shared_ptr<object_3d>(int index)>;

    // Resolution (tiles per side) at least 1, size (world units) at least 1. Builds
    // the first mesh: a flat checkerboard.
    terrain_3d(int resolution, float size);
    ~terrain_3d() override;

    float size() const { return size_; }
    int resolution() const { return resolution_; }
    int samples_per_side() const { return resolution_ + 1; }
    const std::vector<float>& heights() const { return heights_; }
    bool sculpted() const { return !heights_.empty(); }
    bool has_ground() const { return !heights_.empty() || static_cast<bool>(height_function_); }
    const terrain_noise& noise() const { return noise_; }
    bool generated() const { return generated_; }

    // ---- height source (each rebuilds the mesh, except bake_heights)
    // Only exactly samples_per_side squared values are taken; false changes nothing.
    bool set_heights(std::vector<float> heights);
    void clear_heights();
    void set_height_function(height_function function);
    void set_noise(const terrain_noise& noise);
    // Evaluates the current source at every sample into the samples; the mesh,
    // already built from those same values, is left alone. Samples already
    // present are kept as they are.
    void bake_heights();

    // ---- queries
    float sample_heights(float x, float z) const; // local, bilinear; 0 without samples
    float local_height(float x, float z) const;
    glm::vec3 local_normal(float x, float z) const;
    float height_at(float x, float z) const;     // world
    glm::vec3 normal_at(float x, float z) const; // world point
    float slope_at(float x, float z) const;      // degrees: 0 level, 90 a wall
    bool contains(float x, float z) const;       // world point over the square, edges included
    glm::vec3 on_ground(const glm::vec3& p) const;
    // World units; stored as max(r, 0). 0 means no bound.
    void set_bounds_radius(float r);
    float bounds_radius() const { return bounds_radius_; }
    glm::vec3 clamp_to_bounds(const glm::vec3& p) const;
    // The first point where the ray goes from above the ground to below it, within
    // 2000 units of the ray parameter; hit is written only on true. Its y is the
    // ray's at the crossing.
    bool raycast(const ray& ray, glm::vec3& hit) const;

    // ---- editing
    enum sculpt_mode { sculpt_raise = 0, sculpt_lower = 1, sculpt_smooth = 2, sculpt_flatten = 3 };
    // One brush stroke at a world point; true when a sample changed. Bakes a
    // terrain without samples first.
    bool sculpt(const glm::vec3& centre, int mode, float radius, float strength, float dt, float target);

    // ---- colours and paint (each rebuilds the mesh)
    void set_checker_colours(const glm::vec3& first, const glm::vec3& second);
    // Kept sorted by height.
    void set_height_colours(std::vector<terrain_colour_band> bands);
    const std::vector<terrain_colour_band>& height_colours() const { return height_colours_; }
    // Angle and blend in degrees; the blend is at least 0.001.
    void set_cliff(const glm::vec3& colour, float angle, float blend);
    void clear_cliff();
    // Existing weights are re-laid for a new layer count.
    void set_paint_layers(std::vector<terrain_paint_layer> layers);
    const std::vector<terrain_paint_layer>& paint_layers() const { return paint_layers_; }
    // Null removes it; the tiling is at least 0.01.
    void set_base_texture(std::shared_ptr<texture> texture, float tiling);
    std::shared_ptr<texture> base_texture() const { return base_texture_; }
    // Layers 0..7 only; no rebuild, the splat pictures are remade at the next draw.
    void set_paint_texture(int layer, std::shared_ptr<texture> texture);
    // One byte per sample per layer (samples_per_side squared times the layer
    // count); false, changing nothing, for another size or without layers.
    bool set_paint_weights(std::vector<std::uint8_t> weights);
    const std::vector<std::uint8_t>& paint_weights() const { return paint_weights_; }
    bool painted() const { return !paint_weights_.empty(); }
    // Index of sample (j, i)'s first layer weight.
    std::size_t weight_index(int j, int i) const;
    // The weight picture of layers 0..3 (index 0) or 4..7 (index 1), remade first
    // when stale; null when the group has no texture or nothing is painted.
    std::shared_ptr<texture> splat_texture(int index);

    // ---- mesh
    void rebuild();
    // Re-makes the vertices of a sample rectangle (widened by one, since normals
    // there read the changed samples) and uploads only those rows; a tile mesh is
    // rebuilt whole instead.
    void refresh_region(int x0, int x1, int z0, int z1);
    void draw(draw_list& list, const draw_context& context) override;
    void push_uniforms(draw_list& list, const draw_context& context) override;
    // Cells a side of one drawn part: about 8 world units, at least 4 cells.
    int cells_per_part() const;

    glm::vec3 height_colour(int j, int i, const glm::vec3& normal, float height) const;
    glm::vec3 apply_paint(int j, int i, glm::vec3 colour, bool skip_textured) const;
    glm::vec3 vertex_colour(int j, int i, const glm::vec3& normal, float height) const;
    // The layer with the greatest weight at the sample nearest the world point, or -1.
    int paint_layer_at(float x, float z) const;
    // One paint stroke at a world point; true when a weight changed.
    bool paint(const glm::vec3& centre, int layer, bool erase, float radius, float strength, float dt);
    // The terrain from above: size x size RGBA pixels (size clamped to 16..1024),
    // row 0 at the -z edge, column 0 at the -x edge.
    std::vector<std::uint8_t> map_image(int size) const;

    // ---- scattered instances
    // Instances of the model, placed by scatter_instances. Null model: none.
    std::vector<std::shared_ptr<object_3d>> scatter(const std::shared_ptr<model>& model,
                                                    const terrain_scatter& settings);
    std::vector<std::shared_ptr<object_3d>> scatter_instances(const instance_factory& factory,
                                                              const terrain_scatter& settings);
    // Lists the object and adds it to the terrain's container, if it has one.
    void add_scattered(std::shared_ptr<object_3d> object);
    // Stands the object on the ground at the point's x and z, then lists it.
    void place_on_ground(std::shared_ptr<object_3d> object, const glm::vec3& point);
    // Takes the listed objects out of the container, then empties the list.
    void clear_scatter();
    const std::vector<std::shared_ptr<object_3d>>& scattered() const { return scattered_; }
    // The listed objects follow the terrain into its new container.
    void set_container(std::shared_ptr<object_3d> container) override;

private:
    float step() const { return size_ / static_cast<float>(resolution_); }
    float half() const { return size_ * 0.5f; }
    // Sample index ranges under a brush; false when empty.
    bool brush_range(const glm::vec3& centre, float radius, int& x0, int& x1, int& z0, int& z1) const;
    // Vertex of the grid form at sample (j, i).
    vertex grid_vertex(int j, int i) const;
    // Height and normal at every sample, row by row. Generated noise is evaluated
    // on several threads: it is a pure function of the point, unlike a caller's
    // height function, which is only ever called on the calling thread.
    void sample_grid(std::vector<float>& heights, std::vector<glm::vec3>& normals) const;
    void build_smooth_mesh();
    void build_tile_mesh();
    void rebuild_splats();
    void install_mesh(const std::vector<vertex>& vertices, const std::vector<std::uint32_t>& indices);
    // Calls cell(r, c) for every cell (row r along z, column c along x), part by
    // part, each cell to append its six indices, and lists the parts' index ranges.
    template <class Cell>
    void cells_by_part(Cell&& cell);
    // The parts one after the other, each within its sphere and seen by the context's
    // camera; the whole mesh at once when it has a sheen or is not the one the parts
    // were laid out for.
    void draw_mesh(draw_list& list, const draw_context& context, const glm::mat4& model, const glm::vec4& bounds,
                   bool back_faces_hidden, bool opaque) override;
    // The parts' spheres, from the vertices of the current mesh.
    void measure_parts(mesh_3d& mesh);
    // Lowest and highest world height the source can give, when known: they let a
    // ray cast skip the ground wherever the ray is clear of both.
    bool height_range(float& low, float& high) const;

    float size_;
    int resolution_;
    glm::vec3 checker_first_{0.42f, 0.44f, 0.38f};
    glm::vec3 checker_second_{0.33f, 0.35f, 0.30f};
    std::vector<terrain_colour_band> height_colours_;
    bool cliff_enabled_ = false;
    glm::vec3 cliff_colour_{0.40f, 0.38f, 0.35f};
    float cliff_angle_ = 38.0f; // degrees
    float cliff_blend_ = 12.0f; // degrees
    height_function height_function_;
    std::vector<float> heights_;
    std::vector<terrain_paint_layer> paint_layers_;
    std::vector<std::uint8_t> paint_weights_;
    std::shared_ptr<texture> base_texture_;
    std::array<std::shared_ptr<texture>, 8> paint_textures_;
    std::array<std::shared_ptr<texture>, 2> splat_textures_;
    float base_tiling_ = 24.0f;
    float bounds_radius_ = 0.0f; // world units
    bool splats_stale_ = true;
    bool smooth_mesh_ = false;
    terrain_noise noise_;
    bool generated_ = false;
    std::vector<std::shared_ptr<object_3d>> scattered_;

    // One drawn part: a square of cells whose indices lie together in the mesh.
    struct mesh_part {
        std::uint64_t first_index = 0;
        std::uint64_t index_count = 0;
        glm::vec3 centre{0.0f}; // of the mesh, local
        float radius = 0.0f;
    };
    std::vector<mesh_part> parts_;
    const mesh_3d* parts_mesh_ = nullptr; // the mesh the parts were laid out and measured for
    bool parts_measured_ = false;         // false after the vertices change

    // Local height bounds of the function when it is the generated noise; samples
    // keep theirs in the cache below, remade when they change.
    bool function_range_known_ = false;
    float function_low_ = 0.0f, function_high_ = 0.0f;
    mutable bool sample_range_stale_ = true;
    mutable bool sample_range_finite_ = false;
    mutable float sample_low_ = 0.0f, sample_high_ = 0.0f;
};

// The terrain's height sources as plain functions, the terrain's own: they need no
// GL context, for a program that wants a level's ground without drawing it. Local
// coordinates; size and resolution are taken as the terrain takes them (at least 1).

// The ground that set_noise gives a terrain of that size.
terrain_3d::height_function generated_heights(const terrain_noise& noise, float size);
// The function at every sample, row by row, as bake_heights takes it; zeros without one.
std::vector<float> baked_heights(const terrain_3d::height_function& function, int resolution, float size);
// Bilinear between the samples, as the terrain's sample queries answer; 0 when their
// count is not (resolution + 1) squared.
float sampled_height(const std::vector<float>& heights, int resolution, float size, float x, float z);

} // namespace zorl
