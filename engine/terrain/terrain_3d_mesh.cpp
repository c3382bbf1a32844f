// What zorl::terrain_3d draws: the grid and tile meshes, vertex colours from the
// checker, height bands, cliffs and paint layers, the splat pictures and uniforms of
// a terrain draw, the region refresh and paint brush used while editing, and the
// map picture.
#include "engine/terrain/terrain_3d.h"

#include "engine/render/draw_context.h"
#include "engine/render/draw_list.h"
#include "engine/render/frustum.h"
#include "engine/scene/material.h"
#include "engine/gpu/mesh_3d.h"
#include "engine/gpu/texture.h"
#include "engine/terrain/detail/smoothstep.h"
#include "engine/gpu/vertex.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace zorl {

namespace {

glm::vec3 mix(const glm::vec3& a, const glm::vec3& b, float s) { return a * (1.0f - s) + b * s; }

} // namespace

// ---------------------------------------------------------------- setters

void terrain_3d::set_checker_colours(const glm::vec3& first, const glm::vec3& second)
{
    // The colours are baked into the vertices, so they show only after a rebuild, and only while
    // there are no height bands and no base texture.
    checker_first_ = first;
    checker_second_ = second;
    rebuild();
}

// height_colour relies on ascending order: it takes the ends from front and back and stops at the
// first band at or above the height. Bands of equal height may end up in either order, and an
// empty list brings the checker back.
void terrain_3d::set_height_colours(std::vector<terrain_colour_band> bands)
{
    std::sort(bands.begin(), bands.end(),
              [](const terrain_colour_band& a, const terrain_colour_band& b) { return a.height < b.height; });
    height_colours_ = std::move(bands);
    rebuild();
}

void terrain_3d::set_cliff(const glm::vec3& colour, float angle, float blend)
{
    cliff_enabled_ = true;
    cliff_colour_ = colour;
    cliff_angle_ = angle;
    // height_colour divides by twice the blend, so it must stay above zero. A tiny blend gives an
    // almost hard edge at the cliff angle.
    cliff_blend_ = std::max(0.001f, blend);
    rebuild();
}

void terrain_3d::clear_cliff()
{
    cliff_enabled_ = false;
    rebuild();
}

void terrain_3d::set_paint_layers(std::vector<terrain_paint_layer> layers)
{
    // Weights lie sample by sample with one byte per layer, so a new layer count changes the
    // stride and each sample must be moved. Going from 2 layers to 3, sample 5 moves from bytes
    // 10-11 to 15-16 and byte 17 starts at 0. Weights stay with a layer's index, not with its name
    // or colour.
    const std::size_t old_count = paint_layers_.size(), new_count = layers.size();
    if (!paint_weights_.empty() && old_count != new_count) {
        const std::size_t n = static_cast<std::size_t>(samples_per_side());
        std::vector<std::uint8_t> relaid(n * n * new_count, 0);
        const std::size_t kept = std::min(old_count, new_count);
        for (std::size_t sample = 0; sample < n * n; ++sample)
            std::copy_n(paint_weights_.begin() + static_cast<std::ptrdiff_t>(sample * old_count), kept,
                        relaid.begin() + static_cast<std::ptrdiff_t>(sample * new_count));
        paint_weights_ = std::move(relaid);
    }
    paint_layers_ = std::move(layers);
    rebuild();
}

void terrain_3d::set_base_texture(std::shared_ptr<zorl::texture> texture, float tiling)
{
    base_texture_ = std::move(texture);
    // Written as a comparison so that a NaN tiling also ends up at 0.01.
    base_tiling_ = tiling > 0.01f ? tiling : 0.01f;
    rebuild();
}

void terrain_3d::set_paint_texture(int layer, std::shared_ptr<zorl::texture> texture)
{
    // There are eight texture slots, whatever the number of paint layers. The splats go stale
    // because a group of four layers has a picture only while at least one of its slots holds a
    // texture.
    if (layer < 0 || layer > 7)
        return;
    paint_textures_[static_cast<std::size_t>(layer)] = std::move(texture);
    splats_stale_ = true;
}

bool terrain_3d::set_paint_weights(std::vector<std::uint8_t> weights)
{
    // The paint layers must be set first, as their count fixes the expected size: 65 samples a
    // side with 3 layers need 65 * 65 * 3 = 12675 bytes. A refused call leaves the old weights in
    // place.
    const std::size_t n = static_cast<std::size_t>(samples_per_side());
    if (paint_layers_.empty() || weights.size() != n * n * paint_layers_.size())
        return false;
    paint_weights_ = std::move(weights);
    rebuild();
    return true;
}

// Gives the byte of layer 0 at a sample; layer k is k bytes further on. With 65 samples a side and
// 3 layers, j = 2, i = 1 gives (65 + 2) * 3 = 201. Nothing is checked here, so callers must keep j
// and i on the grid.
std::size_t terrain_3d::weight_index(int j, int i) const
{
    return (static_cast<std::size_t>(i) * static_cast<std::size_t>(samples_per_side()) + static_cast<std::size_t>(j)) *
        paint_layers_.size();
}

// ---------------------------------------------------------------- colours

glm::vec3 terrain_3d::height_colour(int j, int i, const glm::vec3& normal, float height) const
{
    glm::vec3 colour;
    // The parity of j + i alternates the two colours. The tile mesh passes the tile's own j and i
    // for all four corners, which gives each tile one plain colour.
    if (height_colours_.empty()) {
        colour = ((j + i) & 1) ? checker_second_ : checker_first_;
    } else if (height <= height_colours_.front().height) {
        colour = height_colours_.front().colour;
    } else if (height >= height_colours_.back().height) {
        colour = height_colours_.back().colour;
    } else {
        // A NaN height passes both tests above and matches no band: it takes the
        // first colour rather than reading past the list.
        colour = height_colours_.front().colour;
        for (std::size_t k = 1; k < height_colours_.size(); ++k) {
            const terrain_colour_band& band = height_colours_[k];
            if (band.height >= height) {
                const terrain_colour_band& previous = height_colours_[k - 1];
                // Height lies above the previous band and at or below this one. Between bands at 0
                // and 10, a height of 2.5 gives t = 0.25 before easing. The floor of 0.001 keeps
                // the division bounded for bands that almost coincide.
                const float t = std::clamp((height - previous.height) / std::max(0.001f, band.height - previous.height),
                                           0.0f, 1.0f);
                colour = mix(previous.colour, band.colour, smoothstep_unit(t));
                break;
            }
        }
    }
    if (cliff_enabled_) {
        // The slope in degrees, from a unit normal: 0 is flat and 90 is upright. The clamp matters
        // because rounding can push y just past 1, where acos returns NaN.
        const float a = std::acos(std::clamp(normal.y, -1.0f, 1.0f)) * degrees_per_radian;
        // The blend reaches cliff_blend_ degrees to either side of the cliff angle. With angle 40
        // and blend 5, a slope of 35 gives t = 0, 40 gives 0.5 and 45 gives 1. Below that range,
        // or with a NaN, the height colour stands.
        const float t = (a - (cliff_angle_ - cliff_blend_)) / (2.0f * cliff_blend_);
        if (t > 1.0f)
            colour = cliff_colour_;
        else if (t >= 0.0f)
            colour = mix(colour, cliff_colour_, smoothstep_unit(t));
    }
    return colour;
}

glm::vec3 terrain_3d::apply_paint(int j, int i, glm::vec3 colour, bool skip_textured) const
{
    // Layers are laid over one another in index order, so a later layer covers the earlier ones: a
    // weight of 255 hides everything beneath it, and 51 lets 80 percent through. A sample off the
    // grid returns the colour unchanged.
    const int n = samples_per_side();
    if (paint_weights_.empty() || paint_layers_.empty() || j < 0 || j >= n || i < 0 || i >= n)
        return colour;
    const std::size_t base = weight_index(j, i);
    for (std::size_t k = 0; k < paint_layers_.size(); ++k) {
        // A textured layer reaches the terrain draw through the splat pictures, so its flat colour
        // is left out of the vertices. The test on k keeps the lookup inside the eight slots;
        // layers beyond them are always blended as colours.
        if (skip_textured && k <= 7 && paint_textures_[k])
            continue;
        const float w = static_cast<float>(paint_weights_[base + k]) / 255.0f;
        if (w > 0.0f)
            colour = colour * (1.0f - w) + paint_layers_[k].colour * w;
    }
    return colour;
}

glm::vec3 terrain_3d::vertex_colour(int j, int i, const glm::vec3& normal, float height) const
{
    // With a base texture the checker, the height bands and the cliff colour are all left out, and
    // untextured paint is blended over white.
    const glm::vec3 start = base_texture_ ? glm::vec3(1.0f) : height_colour(j, i, normal, height);
    return apply_paint(j, i, start, true);
}

// ---------------------------------------------------------------- meshes

int terrain_3d::cells_per_part() const
{
    // World units. A lamp is worked out at every pixel of each part whose sphere
    // its range touches: for a lamp of range 14 over flat ground, parts of 8 shade
    // less than half the ground beyond its range that parts of 16 do, for four times
    // as many parts to test and draw.
    constexpr float part_size = 8.0f;
    // A step of 0.5 gives 16 cells a side, while a step of 4 would give 2 and is raised to 4. The
    // upper bound is itself at least 4, since std::clamp needs ordered bounds even on a grid of
    // fewer cells.
    return std::clamp(static_cast<int>(std::lround(part_size / step())), 4, std::max(resolution_, 4));
}

// Visits each cell once, part after part, and records the index range of each part. The callback
// must append exactly six indices per call, or the ranges no longer match the buffer. With 20
// cells a side and parts of 16, the parts hold 1536, 384, 384 and 96 indices, together 20 * 20 * 6
// = 2400.
template <class Cell>
void terrain_3d::cells_by_part(Cell&& cell)
{
    parts_.clear();
    const int side = cells_per_part();
    std::uint64_t first = 0;
    for (int r0 = 0; r0 < resolution_; r0 += side) {
        for (int c0 = 0; c0 < resolution_; c0 += side) {
            const int r1 = std::min(resolution_, r0 + side), c1 = std::min(resolution_, c0 + side);
            for (int r = r0; r < r1; ++r)
                for (int c = c0; c < c1; ++c)
                    cell(r, c);
            const std::uint64_t count = static_cast<std::uint64_t>(r1 - r0) * static_cast<std::uint64_t>(c1 - c0) * 6;
            // The sphere is left empty here; measure_parts fills it in from the finished mesh at
            // the first draw that needs it.
            parts_.push_back({first, count, glm::vec3(0.0f), 0.0f});
            first += count;
        }
    }
}

void terrain_3d::rebuild()
{
    splats_stale_ = true;
    // The tile mesh gives each tile its own four vertices, so checker colours meet at hard edges.
    // Bands, stored heights or paint weights call for the shared-vertex mesh instead, whose layout
    // refresh_region can edit in place; smooth_mesh_ records which one is installed.
    if (height_colours_.empty() && heights_.empty() && paint_weights_.empty()) {
        build_tile_mesh();
        smooth_mesh_ = false;
    } else {
        build_smooth_mesh();
        smooth_mesh_ = true;
    }
}

// Must give the same vertex as build_smooth_mesh does for this sample, because refresh_region
// writes these into that mesh. The grid is centred on the local origin: with step 2 and half 64, j
// = 0 lies at x = -64 and j = 32 at 0. The uv counts samples rather than running from 0 to 1.
vertex terrain_3d::grid_vertex(int j, int i) const
{
    const float s = step(), h = half();
    vertex v;
    const float x = j * s - h, z = i * s - h;
    const float y = local_height(x, z);
    v.position = {x, y, z};
    v.normal = local_normal(x, z);
    v.colour = vertex_colour(j, i, v.normal, y);
    v.uv = {static_cast<float>(j), static_cast<float>(i)};
    return v;
}

void terrain_3d::install_mesh(const std::vector<vertex>& vertices, const std::vector<std::uint32_t>& indices)
{
    auto mesh = std::make_shared<mesh_3d>(vertices, indices, nullptr);
    auto surface = std::make_shared<zorl::material>();
    surface->set_ambient(glm::vec3(0.3f));
    surface->set_diffuse(glm::vec3(0.85f));
    surface->set_specular(glm::vec3(0.04f));
    surface->set_shininess(8.0f);
    surface->set_dissolve(1.0f);
    mesh->set_material(surface);
    // Kept only to recognise the mesh that parts_ describes: draw_mesh compares it with the
    // current mesh and drops the parts if another has been set. The pointer is taken before the
    // move below empties mesh.
    parts_mesh_ = mesh.get();
    parts_measured_ = false;
    set_mesh(std::move(mesh));
}

void terrain_3d::sample_grid(std::vector<float>& heights, std::vector<glm::vec3>& normals) const
{
    const int n = samples_per_side();
    const float s = step(), h = half();
    heights.resize(static_cast<std::size_t>(n) * n);
    normals.resize(static_cast<std::size_t>(n) * n);
    auto rows = [&](int first, int last) {
        for (int i = first; i < last; ++i) {
            for (int j = 0; j < n; ++j) {
                const float x = j * s - h, z = i * s - h;
                const std::size_t k = static_cast<std::size_t>(i) * n + j;
                heights[k] = local_height(x, z);
                normals[k] = local_normal(x, z);
            }
        }
    };
    // Only terrain without stored heights is sampled in parallel. local_height and local_normal
    // then run on several threads at once, so nothing they call may change shared state. Small
    // grids stay on this thread, as does a machine whose concurrency is reported as 0.
    const bool pure = heights_.empty() && generated_ && height_function_;
    const unsigned workers = pure && n >= 64 ? std::min(8u, std::thread::hardware_concurrency()) : 1u;
    if (workers <= 1) {
        rows(0, n);
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(workers - 1);
    // Rounded up so that no row is left over. For 65 rows and 8 workers the share is 9: this
    // thread takes rows 0-8, the next 9-17, and the last only 63-64. Each row belongs to one
    // thread, so the writes need no lock.
    const int share = (n + static_cast<int>(workers) - 1) / static_cast<int>(workers);
    for (unsigned w = 1; w < workers; ++w) {
        const int first = std::min(n, static_cast<int>(w) * share), last = std::min(n, first + share);
        threads.emplace_back(rows, first, last);
    }
    rows(0, std::min(n, share));
    // The workers write through references to this function's locals and arguments, so all must
    // finish before it returns.
    for (std::thread& t : threads)
        t.join();
}

void terrain_3d::build_smooth_mesh()
{
    const int n = samples_per_side();
    std::vector<float> heights;
    std::vector<glm::vec3> normals;
    sample_grid(heights, normals);
    const float s = step(), h = half();
    // One vertex per sample, row after row, so sample (j, i) is vertex i * n + j. refresh_region
    // depends on this layout when it replaces part of a row.
    std::vector<vertex> vertices(static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const std::size_t k = static_cast<std::size_t>(i) * n + j;
            vertex& v = vertices[k];
            v.position = {j * s - h, heights[k], i * s - h};
            v.normal = normals[k];
            v.colour = vertex_colour(j, i, v.normal, heights[k]);
            v.uv = {static_cast<float>(j), static_cast<float>(i)};
        }
    }

    std::vector<std::uint32_t> indices(static_cast<std::size_t>(resolution_) * resolution_ * 6);
    std::uint32_t* out = indices.data();
    // p0 and p1 are the cell's corners on row r, p2 and p3 those on row r + 1. With n = 65, cell
    // (1, 2) has corners 67, 68, 132 and 133. Both triangles run counter-clockwise seen from
    // above; reversing one would turn its front face downwards.
    cells_by_part([&](int r, int c) {
        const std::uint32_t p0 = static_cast<std::uint32_t>(r * n + c), p1 = p0 + 1;
        const std::uint32_t p2 = static_cast<std::uint32_t>((r + 1) * n + c), p3 = p2 + 1;
        *out++ = p2;
        *out++ = p3;
        *out++ = p1;
        *out++ = p2;
        *out++ = p1;
        *out++ = p0;
    });
    install_mesh(vertices, indices);
}

void terrain_3d::build_tile_mesh()
{
    // Every corner is shared by up to four tiles; its height and normal are found
    // once and copied into each tile's own vertex.
    const int n = samples_per_side();
    const float s = step(), h = half();
    std::vector<float> corner_height;
    std::vector<glm::vec3> corner_normal;
    sample_grid(corner_height, corner_normal);

    std::vector<vertex> vertices(static_cast<std::size_t>(resolution_) * resolution_ * 4);
    std::vector<std::uint32_t> indices(static_cast<std::size_t>(resolution_) * resolution_ * 6);
    vertex* v = vertices.data();
    for (int i = 0; i < resolution_; ++i) {
        for (int j = 0; j < resolution_; ++j) {
            // Listed counter-clockwise seen from above, starting at the larger z, so that the
            // index pattern below gives both triangles an upward front face.
            const int corners[4][2] = {{j, i + 1}, {j + 1, i + 1}, {j + 1, i}, {j, i}};
            for (const auto& corner : corners) {
                const int cj = corner[0], ci = corner[1];
                const std::size_t k = static_cast<std::size_t>(ci) * n + cj;
                v->position = {cj * s - h, corner_height[k], ci * s - h};
                v->normal = corner_normal[k];
                // Colour is looked up with the tile's j and i, not the corner's, so the checker
                // does not blend across the tile. Height and normal are still the corner's, and
                // the cliff colour can therefore vary within a tile.
                v->colour = vertex_colour(j, i, v->normal, corner_height[k]);
                v->uv = {static_cast<float>(cj), static_cast<float>(ci)};
                ++v;
            }
        }
    }
    // Cell (i, j)'s four corners are vertices 4 (i resolution + j) on.
    std::uint32_t* out = indices.data();
    // Only the indices are grouped by part; the vertices stay in plain row order, which is why the
    // first corner is worked out from i and j rather than counted.
    cells_by_part([&](int i, int j) {
        const std::uint32_t first = 4u * static_cast<std::uint32_t>(i * resolution_ + j);
        *out++ = first;
        *out++ = first + 1;
        *out++ = first + 2;
        *out++ = first;
        *out++ = first + 2;
        *out++ = first + 3;
    });
    install_mesh(vertices, indices);
}

void terrain_3d::refresh_region(int x0, int x1, int z0, int z1)
{
    // The bounds are sample numbers, both ends included. Weights may have changed, so the splats
    // are stale, and heights may have changed, so the part spheres must be measured again.
    splats_stale_ = true;
    parts_measured_ = false;
    const std::shared_ptr<mesh_3d> current = mesh();
    const int n = samples_per_side();
    // Editing in place needs the layout of one vertex per sample. The first paint stroke on a
    // checkered terrain arrives here with the tile mesh and is turned into a smooth mesh by the
    // full rebuild.
    if (!current || !smooth_mesh_ || current->vertices().size() != static_cast<std::size_t>(n) * n) {
        rebuild();
        return;
    }
    // A changed height also tilts the ground towards its neighbours, so one more sample is redone
    // on each side: 10 to 12 becomes 9 to 13. The clamp keeps the range on the grid.
    x0 = std::clamp(x0 - 1, 0, n - 1);
    x1 = std::clamp(x1 + 1, 0, n - 1);
    z0 = std::clamp(z0 - 1, 0, n - 1);
    z1 = std::clamp(z1 + 1, 0, n - 1);
    if (x0 > x1 || z0 > z1)
        return;
    std::vector<vertex> row(static_cast<std::size_t>(x1 - x0 + 1));
    for (int i = z0; i <= z1; ++i) {
        for (int j = x0; j <= x1; ++j)
            row[static_cast<std::size_t>(j - x0)] = grid_vertex(j, i);
        // A region is contiguous only within a row, so each row is replaced on its own, starting
        // at vertex i * n + x0. If the mesh refuses one, everything is rebuilt, including the rows
        // already written.
        if (!current->replace_vertices(static_cast<std::uint64_t>(i) * n + x0, row.data(), row.size())) {
            rebuild();
            return;
        }
    }
}

// ---------------------------------------------------------------- drawing

void terrain_3d::rebuild_splats()
{
    const int n = samples_per_side();
    const std::size_t layers = paint_layers_.size();
    // Picture g carries layers 4g to 4g + 3, one per channel: layer 6 is channel 2 of picture 1. A
    // group without a texture gets no picture, because its layers are already blended into the
    // vertex colours.
    for (int g = 0; g < 2; ++g) {
        bool textured = false;
        for (int c = 0; c < 4; ++c)
            textured = textured || paint_textures_[static_cast<std::size_t>(4 * g + c)];
        if (!textured || paint_weights_.empty() || layers == 0) {
            splat_textures_[static_cast<std::size_t>(g)].reset();
            continue;
        }
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(n) * n * 4, 0);
        for (std::size_t sample = 0; sample < static_cast<std::size_t>(n) * n; ++sample) {
            for (std::size_t c = 0; c < 4; ++c) {
                const std::size_t layer = static_cast<std::size_t>(4 * g) + c;
                // Channels past the last paint layer stay 0, so a texture in a slot without a
                // layer has no weight.
                if (layer < layers)
                    pixels[sample * 4 + c] = paint_weights_[sample * layers + layer];
            }
        }
        splat_textures_[static_cast<std::size_t>(g)] =
            std::make_shared<zorl::texture>(pixels.data(), n, n, 4, false, 0);
    }
    splats_stale_ = false;
}

std::shared_ptr<zorl::texture> terrain_3d::splat_texture(int index)
{
    // Both pictures are remade at once, and only when asked for, so a run of edits between two
    // draws costs one rebuild.
    if (splats_stale_)
        rebuild_splats();
    if (index < 0 || index > 1)
        return nullptr;
    return splat_textures_[static_cast<std::size_t>(index)];
}

void terrain_3d::draw(draw_list& list, const draw_context& context)
{
    // Called for its side effect: push_uniforms reads splat_textures_ directly and does not check
    // whether they are stale.
    splat_texture(0);
    mesh_instance_3d::draw(list, context);
}

void terrain_3d::measure_parts(mesh_3d& mesh)
{
    const std::vector<vertex>& vertices = mesh.vertices();
    const std::vector<std::uint32_t>& indices = mesh.indices();
    for (mesh_part& part : parts_) {
        // The first vertex starts the box; starting from the origin would stretch the boxes of
        // distant parts. The sphere is centred on the box and reaches its corners: a box of 8 by 4
        // by 8 has a diagonal of 12 and so a radius of 6.
        glm::vec3 low(0.0f), high(0.0f);
        for (std::uint64_t k = part.first_index; k < part.first_index + part.index_count; ++k) {
            const glm::vec3& p = vertices[indices[k]].position;
            low = k == part.first_index ? p : glm::min(low, p);
            high = k == part.first_index ? p : glm::max(high, p);
        }
        part.centre = 0.5f * (low + high);
        part.radius = 0.5f * glm::length(high - low);
    }
    parts_measured_ = true;
}

void terrain_3d::draw_mesh(draw_list& list, const draw_context& context, const glm::mat4& model,
                           const glm::vec4& bounds, bool back_faces_hidden, bool opaque)
{
    const std::shared_ptr<mesh_3d> current = mesh();
    // The mesh is drawn whole when the recorded ranges belong to a different mesh, when there are
    // too few parts for culling to help, or when there is a sheen.
    if (!current || current.get() != parts_mesh_ || parts_.size() < 2 || sheen_strength() > 0.0f) {
        mesh_instance_3d::draw_mesh(list, context, model, bounds, back_faces_hidden, opaque);
        return;
    }
    if (!parts_measured_)
        measure_parts(*current);
    // The spheres grow as bounds' does: by the longest a unit vector grows under the
    // model matrix. The view is the one the draw is placed by (the light's, for the
    // shadow map).
    const glm::mat3 turn(model);
    // This bounds the stretch from above. An unscaled model gives the root of 3, about 1.73, so a
    // sphere may be larger than its part needs, and a part at the edge of the view is kept.
    const float grow = std::sqrt(glm::dot(turn[0], turn[0]) + glm::dot(turn[1], turn[1]) + glm::dot(turn[2], turn[2]));
    const frustum seen(context.projection * context.view);
    const unsigned mode = static_cast<unsigned>(primitive());
    for (const mesh_part& part : parts_) {
        const glm::vec3 centre(model * glm::vec4(part.centre, 1.0f));
        const float radius = part.radius * grow + 0.01f;
        if (!seen.contains_sphere(centre, radius))
            continue;
        // Set before the range it belongs to, so that the part is placed by its own sphere and not
        // by the whole terrain's.
        list.set_bounds(centre, radius);
        list.draw_range(mode, current->vertex_array(), current->index_buffer(), part.first_index, part.index_count,
                        back_faces_hidden, opaque);
    }
}

void terrain_3d::push_uniforms(draw_list& list, const draw_context&)
{
    list.set_float("u_terrain_extent", static_cast<float>(resolution_));
    // Texture units are shared out by hand and must not overlap: the base takes 1, the splat
    // pictures 2 and 3, and the layers 4 to 11.
    if (base_texture_) {
        list.bind_texture(base_texture_, 1);
        list.set_int("u_terrain_base", 1);
        list.set_int("u_terrain_base_enabled", 1);
        list.set_float("u_terrain_base_tiling", base_tiling_);
    } else {
        list.set_int("u_terrain_base_enabled", 0);
    }

    static constexpr const char* layer_names[8] = {"u_terrain_layer_0", "u_terrain_layer_1", "u_terrain_layer_2",
                                                   "u_terrain_layer_3", "u_terrain_layer_4", "u_terrain_layer_5",
                                                   "u_terrain_layer_6", "u_terrain_layer_7"};
    float tiling[8] = {24.0f, 24.0f, 24.0f, 24.0f, 24.0f, 24.0f, 24.0f, 24.0f};
    int mask = 0;
    for (int k = 0; k < 8; ++k) {
        const std::shared_ptr<zorl::texture>& layer_texture = paint_textures_[static_cast<std::size_t>(k)];
        if (!layer_texture)
            continue;
        list.bind_texture(layer_texture, k + 4);
        list.set_int(layer_names[k], k + 4);
        // Bit k says that layer k has a texture; textures on layers 0 and 5 give 1 + 32 = 33. A
        // texture without a paint layer keeps the default tiling of 24.
        mask |= 1 << k;
        if (static_cast<std::size_t>(k) < paint_layers_.size())
            tiling[k] = std::max(0.01f, paint_layers_[static_cast<std::size_t>(k)].tiling);
    }
    list.set_int("u_terrain_layers_enabled", mask);
    list.set_vec4("u_terrain_layer_tiling", {tiling[0], tiling[1], tiling[2], tiling[3]});
    list.set_vec4("u_terrain_layer_tiling_b", {tiling[4], tiling[5], tiling[6], tiling[7]});

    static constexpr const char* splat_names[2] = {"u_terrain_splat", "u_terrain_splat_b"};
    static constexpr const char* splat_flags[2] = {"u_terrain_splat_enabled", "u_terrain_splat_b_enabled"};
    for (int g = 0; g < 2; ++g) {
        const std::shared_ptr<zorl::texture>& picture = splat_textures_[static_cast<std::size_t>(g)];
        // The second group tests bits 4 to 7. The flag is written in either case, so a 1 from an
        // earlier draw cannot linger.
        if (picture && (mask & (0xf << (4 * g)))) {
            list.bind_texture(picture, g + 2);
            list.set_int(splat_names[g], g + 2);
            list.set_int(splat_flags[g], 1);
        } else {
            list.set_int(splat_flags[g], 0);
        }
    }
}

// ---------------------------------------------------------------- paint

int terrain_3d::paint_layer_at(float x, float z) const
{
    // Non-finite points are refused because converting NaN to int is undefined.
    if (paint_weights_.empty() || paint_layers_.empty() || !std::isfinite(x) || !std::isfinite(z))
        return -1;
    const float s = step(), h = half(), last = static_cast<float>(resolution_);
    // Picks the nearest sample, and a point off the terrain takes the nearest edge. With step 2,
    // half 64 and the terrain at the origin, x = 3.2 gives 33.6 and so sample 34.
    const int j = static_cast<int>(std::clamp(std::round((x - position_.x + h) / s), 0.0f, last));
    const int i = static_cast<int>(std::clamp(std::round((z - position_.z + h) / s), 0.0f, last));
    const std::size_t base = weight_index(j, i);
    int best = -1;
    std::uint8_t best_weight = 0;
    for (std::size_t k = 0; k < paint_layers_.size(); ++k) {
        // The strict comparison gives a tie to the lower layer and leaves -1 where all weights are
        // 0.
        if (paint_weights_[base + k] > best_weight) {
            best_weight = paint_weights_[base + k];
            best = static_cast<int>(k);
        }
    }
    return best;
}

bool terrain_3d::paint(const glm::vec3& centre, int layer, bool erase, float radius, float strength, float dt)
{
    const std::size_t layers = paint_layers_.size();
    // The negated comparisons also turn away a NaN radius or time step.
    if (!(radius > 0.0f) || !(dt > 0.0f) || layer < 0 || layers == 0 || static_cast<std::size_t>(layer) >= layers)
        return false;
    const int n = samples_per_side();
    if (paint_weights_.empty())
        paint_weights_.assign(static_cast<std::size_t>(n) * n * layers, 0);
    int x0 = 0, x1 = 0, z0 = 0, z1 = 0;
    if (!brush_range(centre, radius, x0, x1, z0, z1))
        return false;

    const float s = step(), h = half();
    const float cx = centre.x - position_.x, cz = centre.z - position_.z;
    bool changed = false;
    for (int i = z0; i <= z1; ++i) {
        for (int j = x0; j <= x1; ++j) {
            const float px = j * s - h, pz = i * s - h;
            // Distance is measured on the ground plane, so the height of the brush centre plays no
            // part.
            const float d = std::sqrt((px - cx) * (px - cx) + (pz - cz) * (pz - cz));
            if (d >= radius)
                continue;
            const float f = 1.0f - d / radius;
            // Strength is the share of full weight added per second at the centre, fading to
            // nothing at the rim. With strength 2 and a step of 0.02 s, the centre changes by 0.04
            // * 255 = 10.2.
            const float delta = smoothstep_unit(f) * strength * dt * 255.0f;
            std::uint8_t& weight = paint_weights_[weight_index(j, i) + static_cast<std::size_t>(layer)];
            const float value = erase ? weight - delta : weight + delta;
            // A NaN strength leaves the weight as it was.
            if (std::isnan(value))
                continue;
            // The clamp must come first, since converting an out-of-range float is undefined. The
            // cast drops the fraction: 100 plus 10.2 becomes 110, and 100 minus 10.2 becomes 89.
            const auto next = static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
            if (next != weight) {
                weight = next;
                changed = true;
            }
        }
    }
    if (changed)
        refresh_region(x0, x1, z0, z1);
    return changed;
}

// ---------------------------------------------------------------- map picture

std::vector<std::uint8_t> terrain_3d::map_image(int size) const
{
    size = std::clamp(size, 16, 1024);
    const int n = samples_per_side();
    const float s = step(), h = half();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
    auto channel = [](float c) -> std::uint8_t {
        // Written so that NaN gives 0 and does not reach the cast.
        if (!(c > 0.0f))
            return 0;
        if (c > 1.0f)
            return 255;
        return static_cast<std::uint8_t>(c * 255.0f);
    };
    // Pixels that fall on the same sample share its colour: a row repeats the row
    // above when both read the same sample row, and a pixel its left neighbour.
    const std::size_t row_bytes = static_cast<std::size_t>(size) * 4;
    int previous_i = -1;
    for (int py = 0; py < size; ++py) {
        // Spreads the samples over the picture, with row 0 at the smallest z. With 65 samples and
        // 256 pixels, rows 0 to 3 read sample 0 and row 4 reads sample 1.
        const int i = std::min(static_cast<int>(static_cast<long long>(py) * n / size), n - 1);
        std::uint8_t* row = pixels.data() + static_cast<std::size_t>(py) * row_bytes;
        if (i == previous_i) {
            // The first row cannot match the starting -1, so there is always a row above to copy.
            std::copy_n(row - row_bytes, row_bytes, row);
            continue;
        }
        previous_i = i;
        int previous_j = -1;
        for (int px = 0; px < size; ++px) {
            const int j = std::min(static_cast<int>(static_cast<long long>(px) * n / size), n - 1);
            std::uint8_t* out = row + static_cast<std::size_t>(px) * 4;
            if (j == previous_j) {
                std::copy_n(out - 4, 4, out);
                continue;
            }
            previous_j = j;
            const float x = j * s - h, z = i * s - h;
            const float height = local_height(x, z);
            const glm::vec3 normal = local_normal(x, z);
            // Textured layers are included here with their flat colours, because the picture
            // samples no textures; the base texture is ignored too.
            glm::vec3 colour = apply_paint(j, i, height_colour(j, i, normal, height), false);
            // Shades by slope: flat ground keeps its full colour, a 60 degree slope (y = 0.5)
            // keeps 0.81 of it and an upright face 0.62.
            colour *= std::clamp(0.38f * normal.y + 0.62f, 0.0f, 1.0f);
            out[0] = channel(colour.r);
            out[1] = channel(colour.g);
            out[2] = channel(colour.b);
            out[3] = 255;
        }
    }
    return pixels;
}

} // namespace zorl
