// vessarine::combat_roll: the only randomness of a blow (the dodge). One process-wide
// 32-bit Mersenne twister, seeded once from the platform's random device on first
// use. Main thread only; not synchronised.
#pragma once

#include <cstdint>
#include <random>

namespace vessarine {

// A number in [0, 1) from one draw of the twister.
float combat_roll();

// One draw as combat_roll turns it into a number: draw x 2^-32, with a product that
// rounds to 1 given as the largest float below 1.
float combat_roll_of(std::uint32_t draw);

// The twister itself, for tests and benchmarks that need a known sequence (seed it).
std::mt19937& combat_roll_engine();

} // namespace vessarine
