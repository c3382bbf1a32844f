/*
 * Builds the unlit alpha and additive materials, the second from the first, and offers one
 * function for later opacity changes that caps additive ones.
 */
#include "game/effects/effect_materials.h"

#include "engine/scene/material.h"

namespace vessarine {

std::shared_ptr<zorl::material> effect_material(float opacity)
{
    auto material = std::make_shared<zorl::material>();
    material->set_accept_light(false);
    material->set_ambient(glm::vec3(1.0f));
    material->set_diffuse(glm::vec3(1.0f));
    material->set_specular(glm::vec3(0.0f));
    material->set_shininess(1.0f);
    material->set_dissolve(opacity);
    return material;
}

std::shared_ptr<zorl::material> glow_material(float opacity)
{
    auto material = effect_material(opacity);
    // The blend mode has to be set first: set_effect_opacity reads it, and an opacity of 1 passed
    // in here would otherwise stay at 1.
    material->set_blend_mode(1);
    set_effect_opacity(*material, opacity);
    return material;
}

void set_effect_opacity(zorl::material& material, float opacity)
{
    if (material.blend_mode() == 1 && opacity > additive_opacity_limit)
        opacity = additive_opacity_limit;
    material.set_dissolve(opacity);
}

} // namespace vessarine
