// The one line of plain English that describes a skill's spell (what it does, to whom,
// how long it takes, what it costs, what it replaces), built from the skill as read
// from the skills data, and the number formats it is written with. Display text only;
// the skills window and tooltips show it. Main thread only.
#pragma once

#include <string>

namespace vessarine {

struct skill;

// The number with two decimals ("%.2f" rounding), less its trailing zeros and point:
// 12.5, 3, 0.12 for 0.125, -0 for -0.001.
std::string number_text(float value);
// number_text and "s".
std::string seconds_text(float value);
// number_text of the share times 100, and "%".
std::string percent_text(float share);
// "30% of their health", "80% of attack" or "40 damage".
std::string power_text(float power, bool scales, bool share_of_their_health);

// "80% of attack in 3 blows to everything within 6m of where it lands, instant, 12s
// cooldown, 35 mana"; a skill without a spell reads as its note, or "not yet written".
std::string describe_spell(const skill& source);

} // namespace vessarine
