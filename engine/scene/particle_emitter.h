// zorl::particle_emitter: a stream or burst of glowing particles drawn as one
// instanced draw of camera-facing quads. No particle exists on the CPU: the
// particle program places, sizes and fades each quad from its instance number and
// the emitter's uniforms, so a change of setting shows on every particle at once
// and an emitter costs the same whatever its count.
//
// The emitter keeps its own clock (seconds), advanced by each draw that records
// something or is thinned away; hidden or empty emitters keep theirs. The quad and
// the program are made on the first draw of any emitter and shared for the rest of
// the run. Main thread only.
#pragma once

#include "engine/scene/render_object_3d.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zorl {

class particle_emitter : public render_object_3d {
public:
    // Points kept of a path, at most; a non-empty path is always this long.
    static constexpr int max_path_points = 12;

    particle_emitter();
    ~particle_emitter() override;

    // 0 draws nothing.
    void set_count(std::uint64_t count) { count_ = count; }
    std::uint64_t count() const { return count_; }
    // 0 .. 12; any other value moves as style 2 (spark).
    void set_style(int style) { style_ = style; }
    int style() const { return style_; }
    void set_colours(const glm::vec3& born, const glm::vec3& dying);
    const glm::vec3& born() const { return born_; }
    const glm::vec3& dying() const { return dying_; }
    // Seconds; 0 or less is stored as 0.001.
    void set_lifetime(float seconds);
    float lifetime() const { return lifetime_; }
    // The particles' speed (its unit depends on the style). The object's movement
    // speed, which speed() returns, is left alone.
    void set_speed(float speed) override;
    float particle_speed() const { return particle_speed_; }
    // World units.
    void set_size(float size) { size_ = size; }
    float size() const { return size_; }
    void set_radius(float radius) { radius_ = radius; }
    float radius() const { return radius_; }
    // The segment, in world units, along which particles are born when there is no path.
    void set_span(const glm::vec3& span) { span_ = span; }
    const glm::vec3& span() const { return span_; }
    // Particles are born along the polyline through the first 12 points. Fewer than
    // 2 points, or a polyline of no length, leaves no path.
    void set_path(const std::vector<glm::vec3>& points);
    void set_intensity(float intensity) { intensity_ = intensity; }
    float intensity() const { return intensity_; }
    // Fewer particles with distance from the eye; none beyond 60 units.
    void set_thinning(bool on) { thinning_ = on; }
    // Alpha-blended instead of added.
    void set_dark(bool on) { dark_ = on; }
    bool dark() const { return dark_; }
    // Every particle born once, the births spread over that many seconds (negative: 0).
    void set_once(bool once, float births);
    bool once() const { return once_; }
    float births() const { return births_; }

    // Makes the shared quad and program when they do not exist yet.
    static void build_shaders();

    void draw(draw_list& list, const draw_context& context) override;
    // Always drawn in the sorted transparent pass.
    bool is_transparent() override { return true; }
    bool casts_shadow() override { return false; }

private:
    std::uint64_t count_ = 48;
    int style_ = 0;
    glm::vec3 born_{1.0f, 0.75f, 0.25f};
    glm::vec3 dying_{0.9f, 0.15f, 0.05f};
    float lifetime_ = 1.1f; // seconds
    float particle_speed_ = 1.0f;
    float size_ = 0.18f;
    float radius_ = 0.1f;
    glm::vec3 span_{0.0f};
    // (x, y, z, fraction of the path's length at the point), padded to 12 entries.
    std::vector<glm::vec4> path_;
    int path_count_ = 0;
    float intensity_ = 1.0f;
    bool thinning_ = false;
    bool dark_ = false;
    bool once_ = false;
    float births_ = 0.0f; // seconds
    float clock_ = 0.0f;  // seconds
};

} // namespace zorl
