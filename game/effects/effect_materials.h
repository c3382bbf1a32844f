// The two unlit materials every effect mesh, flight mesh and unit marker draws
// with: effect_material blends by alpha, glow_material adds light (its black parts
// vanish). Each call makes a new material, since an effect that fades changes the
// opacity of its own material every frame.
#pragma once

#include <memory>

namespace zorl {
class material;
}

namespace vessarine {

// Lighting off, ambient and diffuse white, specular black, shininess 1, dissolve =
// opacity, blend mode 2 (alpha). At opacity 1 the engine draws it as an opaque surface.
std::shared_ptr<zorl::material> effect_material(float opacity);

// effect_material with blend mode 1 (additive). An additive surface is never drawn
// opaque: its opacity is held just below 1 (see set_effect_opacity).
std::shared_ptr<zorl::material> glow_material(float opacity);

// Sets the material's opacity. An additive material keeps its opacity just below 1,
// so that it stays in the transparent, blended pass: drawn opaque it would write
// depth and show its black rim as a solid surface.
void set_effect_opacity(zorl::material& material, float opacity);

// The largest opacity an additive effect is given: the float just below 1.
inline constexpr float additive_opacity_limit = 0x1.fffffep-1f;

} // namespace vessarine
