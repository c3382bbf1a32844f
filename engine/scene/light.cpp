/*
 * Turns lights into the records shaders read and derives a point light's falloff from its range.
 * Both shader_data methods build a new record from the current fields; neither is virtual, so a
 * call through a light reference yields the directional record even for a point light.
 */
#include "engine/scene/light.h"

namespace zorl {

light::light() : object_3d("") {}

light::light(glm::vec3 ambient, glm::vec3 diffuse, glm::vec3 specular)
    : object_3d("")
    , ambient_(ambient)
    , diffuse_(diffuse)
    , specular_(specular)
{
}

light::~light() = default;

bool light::is_point_light() const { return false; }

light_data light::shader_data() const
{
    // front() is virtual and not const in the scene graph; asking through it lets a
    // subclass's front be used.
    return {const_cast<light*>(this)->front(), colour_ * intensity_, ambient_, diffuse_, specular_, enabled_};
}

point_light::point_light()
{
    ambient_ = glm::vec3(0.0f);
    set_range(50.0f);
}

point_light::point_light(glm::vec3 colour, float range)
{
    ambient_ = glm::vec3(0.0f);
    colour_ = colour;
    set_range(range);
}

point_light::~point_light() = default;

bool point_light::is_point_light() const { return true; }

// At the range itself the terms sum to 1 + 4.5 + 75 = 80.5, leaving about 1.2% of the light. The
// floor avoids dividing by zero, and its constants are the same formulas at 0.0001.
void point_light::set_range(float range)
{
    if (range < 0.0001f) {
        range_ = 0.0001f;
        linear_ = 45000.0f;
        quadratic_ = 7.5e9f;
    } else {
        range_ = range;
        linear_ = 4.5f / range;
        quadratic_ = 75.0f / (range * range);
    }
    constant_ = 1.0f;
}

float point_light::attenuation(float distance) const
{
    const float sum = constant_ + linear_ * distance + quadratic_ * distance * distance;
    return sum <= 0.0f ? 0.0f : 1.0f / sum;
}

point_light_data point_light::shader_data() const
{
    return {const_cast<point_light*>(this)->position(),
            colour_ * intensity_,
            ambient_,
            diffuse_,
            specular_,
            constant_,
            linear_,
            quadratic_,
            range_};
}

} // namespace zorl
