/*
 * Scales draws of one shared generator, created on first use, into floats below 1.
 */
#include "game/world/combat_roll.h"

namespace vessarine {

std::mt19937& combat_roll_engine()
{
    static std::mt19937 engine = [] {
        std::random_device device("default");
        return std::mt19937(device());
    }();
    return engine;
}

float combat_roll_of(std::uint32_t draw)
{
    const float roll = static_cast<float>(draw) * 0x1p-32f;
    // The draw 0xFFFFFFFF rounds to 2^32 as a float, giving exactly 1, so it becomes 0.99999994.
    return roll < 1.0f ? roll : 0.99999994f;
}

float combat_roll() { return combat_roll_of(static_cast<std::uint32_t>(combat_roll_engine()())); }

} // namespace vessarine
