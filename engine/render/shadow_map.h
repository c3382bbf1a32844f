// zorl::shadow_map: the depth texture of the directional light, owned by the 3D
// renderer. When enabled, the renderer's shadow pass renders the casters' depth
// into it from the light's side around the camera, then binds it for the lit
// shaders, which compare against it through the surface uniforms.
//
// GL objects are made at the first begin and remade after a size change; main
// thread only, with the GL context current for every call but the setters.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>

namespace zorl {

class shadow_map {
public:
    shadow_map() = default;
    ~shadow_map();
    shadow_map(const shadow_map&) = delete;
    shadow_map& operator=(const shadow_map&) = delete;

    bool enabled() const { return enabled_; }
    // Switching off releases the GL objects.
    void set_enabled(bool on);
    int size() const { return size_; }
    // Texels, clamped to 256..4096; a new size releases the GL objects.
    void set_size(int texels);
    // Half the side of the square covered around the centre, world units, at least 10.
    float distance() const { return distance_; }
    void set_distance(float distance);

    // Makes the framebuffer and depth texture when missing or of another size.
    bool create();
    void release();

    // The light's view and orthographic projection around centre, looking along
    // direction (straight down when it has no length); stored and returned.
    glm::mat4 light_space(const glm::vec3& centre, const glm::vec3& direction);
    glm::mat4 last_light_space() const { return light_space_; }

    // Binds the map's framebuffer, clears its depth and culls front faces. False
    // when the map is off or cannot be made (no GL state changed when off).
    bool begin();
    // Restores the framebuffer bound at begin and the viewport of the given size.
    void end(int width, int height);
    // Binds the depth texture to the unit when it exists.
    void bind(int unit) const;

    std::uint32_t texture_id() const { return depth_texture_; }

private:
    bool enabled_ = false;
    std::int32_t size_ = 1024; // texels
    float distance_ = 120.0f;  // world units
    std::uint32_t framebuffer_ = 0;
    std::uint32_t depth_texture_ = 0;
    std::int32_t previous_framebuffer_ = 0;
    std::int32_t built_size_ = 0;
    glm::mat4 light_space_{1.0f};
};

} // namespace zorl
