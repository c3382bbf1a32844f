/*
 * Limits fog and wave amounts as they are stored, so the getters need no check.
 */
#include "engine/scene/material.h"

#include <algorithm>

namespace zorl {

void material::set_fog_limit(float limit) { fog_limit_ = std::clamp(limit, 0.0f, 1.0f); }

void material::set_waves(float waves) { waves_ = waves < 0.0f ? 0.0f : waves; }

} // namespace zorl
