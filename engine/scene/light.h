// Lights of a scene: zorl::light, a directional light aimed by its rotation (its
// direction is its front vector, pointing from the scene towards the light, where
// the sky draws the sun), and zorl::point_light, a light at its position
// whose range sets its attenuation terms. Each yields a plain record for the
// shaders; the records' field names are the members of the uniform structures.
#pragma once

#include "engine/scene/object_3d.h"

namespace zorl {

// Point lights sent to the shaders in one frame, at most.
inline constexpr int max_point_lights = 8;

struct light_data {
    glm::vec3 direction{0.0f, -1.0f, 0.0f};
    glm::vec3 color{1.0f}; // colour times intensity
    glm::vec3 ambient{1.0f};
    glm::vec3 diffuse{1.0f};
    glm::vec3 specular{1.0f};
    bool enabled = true;
};

// No enabled flag: disabled point lights are left out of the frame altogether.
struct point_light_data {
    glm::vec3 position{0.0f};
    glm::vec3 color{1.0f}; // colour times intensity
    glm::vec3 ambient{0.0f};
    glm::vec3 diffuse{1.0f};
    glm::vec3 specular{1.0f};
    float constant = 1.0f;
    float linear = 0.09f;
    float quadratic = 0.03f;
    float range = 50.0f; // world units
};

class light : public object_3d {
public:
    light();
    light(glm::vec3 ambient, glm::vec3 diffuse, glm::vec3 specular);
    ~light() override;

    virtual bool is_point_light() const;

    void set_colour(glm::vec3 colour) { colour_ = colour; }
    glm::vec3 colour() const { return colour_; }
    void set_ambient(glm::vec3 ambient) { ambient_ = ambient; }
    glm::vec3 ambient() const { return ambient_; }
    void set_diffuse(glm::vec3 diffuse) { diffuse_ = diffuse; }
    glm::vec3 diffuse() const { return diffuse_; }
    void set_specular(glm::vec3 specular) { specular_ = specular; }
    glm::vec3 specular() const { return specular_; }
    void set_enabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }
    // Scales the colour in the record; not clamped.
    void set_intensity(float intensity) { intensity_ = intensity; }
    float intensity() const { return intensity_; }

    // A fresh record: the current front vector as direction.
    light_data shader_data() const;

protected:
    glm::vec3 colour_{1.0f};
    glm::vec3 ambient_{1.0f};
    glm::vec3 diffuse_{1.0f};
    glm::vec3 specular_{1.0f};
    bool enabled_ = true;
    float intensity_ = 1.0f;
};

class point_light : public light {
public:
    // Range 50, ambient black.
    point_light();
    point_light(glm::vec3 colour, float range);
    ~point_light() override;

    bool is_point_light() const override;

    // Sets the range (at least 0.0001) and recomputes all three attenuation terms:
    // constant 1, linear 4.5 / range, quadratic 75 / range^2.
    void set_range(float range);
    float range() const { return range_; }
    // Each overwrites what the last set_range computed.
    void set_constant(float constant) { constant_ = constant; }
    float constant() const { return constant_; }
    void set_linear(float linear) { linear_ = linear; }
    float linear() const { return linear_; }
    void set_quadratic(float quadratic) { quadratic_ = quadratic; }
    float quadratic() const { return quadratic_; }

    // 1 / (constant + linear d + quadratic d^2), or 0 when that sum is not positive.
    float attenuation(float distance) const;

    point_light_data shader_data() const;

private:
    float range_ = 50.0f;
    float constant_ = 1.0f;
    float linear_ = 0.09f;
    float quadratic_ = 0.03f;
};

} // namespace zorl
