// The fixed texts behind the numbers the game server sends: refusal reasons (carried
// by "market result"), letter results and guild ranks. Each function returns a
// constant text and never allocates; a number without a text gives "unknown"
// ("member" for ranks).
#pragma once

#include <cstdint>

namespace vessarine::net {

// 0 "no reason" to 15; 16 and above "unknown".
const char* refusal_text(std::uint8_t reason);

// 0 "Your letter is on its way." (the one success) to 13; 14 and above "unknown".
const char* letter_result_text(std::uint8_t code);

// 1 "officer", 2 "leader", any other rank "member".
const char* guild_rank_name(std::uint8_t rank);

} // namespace vessarine::net
