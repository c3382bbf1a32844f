// The smooth step of the terrain's edge fades and sculpting brushes.
#pragma once

namespace zorl {

// 3t^2 - 2t^3: 0 at 0, 1 at 1, flat at both ends.
inline float smoothstep_unit(float t) { return t * t * (3.0f - 2.0f * t); }

} // namespace zorl
