/*
 * Works on a copy, so the scene's bank keeps its own degrees and sizes however often it is sent.
 */
#include "engine/scene/fog.h"

#include "engine/scene/object_3d.h"

#include <algorithm>

namespace zorl {

fog_bank_data fog_bank_as_sent(const fog_bank_data& bank)
{
    fog_bank_data sent = bank;
    sent.radius = std::max(bank.radius, 1.0f);
    sent.inner = std::max(bank.inner, 0.0f);
    sent.billow = std::max(bank.billow, 1.0f);
    sent.spin = bank.spin * radians_per_degree;
    return sent;
}

} // namespace zorl
