// zorl::material: the surface settings a lit draw sends to its shader (Phong-style
// colours, shininess, opacity, fog limit, waves, whether lights apply) and the
// blend mode of a transparent draw. Shared by meshes and drawables; made with
// std::make_shared.
#pragma once

#include <glm/glm.hpp>

#include <string>

namespace zorl {

class material {
public:
    material() = default;
    virtual ~material() = default;

    void set_name(const std::string& name) { name_ = name; }
    const std::string& name() const { return name_; }
    void set_ambient(glm::vec3 ambient) { ambient_ = ambient; }
    glm::vec3 ambient() const { return ambient_; }
    void set_diffuse(glm::vec3 diffuse) { diffuse_ = diffuse; }
    glm::vec3 diffuse() const { return diffuse_; }
    void set_specular(glm::vec3 specular) { specular_ = specular; }
    glm::vec3 specular() const { return specular_; }
    void set_shininess(float shininess) { shininess_ = shininess; }
    float shininess() const { return shininess_; }
    // Opacity: below 1 the surface is drawn in the transparent pass.
    void set_dissolve(float dissolve) { dissolve_ = dissolve; }
    float dissolve() const { return dissolve_; }
    // Clamped to 0..1.
    void set_fog_limit(float limit);
    float fog_limit() const { return fog_limit_; }
    // A negative amount is stored as 0.
    void set_waves(float waves);
    float waves() const { return waves_; }
    void set_accept_light(bool accept) { accept_light_ = accept; }
    bool accept_light() const { return accept_light_; }
    // The draw list's blend mode for a transparent draw: 1 additive, 0 or 2 alpha.
    void set_blend_mode(int mode) { blend_mode_ = mode; }
    int blend_mode() const { return blend_mode_; }

private:
    std::string name_;
    glm::vec3 ambient_{1.0f};
    glm::vec3 diffuse_{1.0f};
    glm::vec3 specular_{1.0f};
    float shininess_ = 4.0f;
    float dissolve_ = 1.0f;
    float fog_limit_ = 1.0f;
    float waves_ = 0.0f;
    bool accept_light_ = true;
    int blend_mode_ = 2;
};

} // namespace zorl
