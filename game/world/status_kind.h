// The kinds of status effect a unit can carry, with the names that data files and
// the server use for them.
#pragma once

#include <cstdint>
#include <string>

namespace vessarine {

enum class status_kind : std::uint8_t {
    ward = 0,
    might = 1,
    frailty = 2,
    renewal = 3,
    affliction = 4,
    hobbled = 5,
    hastened = 6,
    stunned = 7,
    hidden = 8,
    seeing = 9,
    unfaltering = 10,
    evasive = 11,
    encased = 12,
    guarded = 13,
    taunted = 14,
};

// The kind's name; any value outside 1..14 reads "ward".
const char* status_kind_name(status_kind kind);

// Frailty, affliction, hobbled, stunned, encased and taunted; a value above 14 is not
// harmful.
bool is_harmful(status_kind kind);

// Renewal and affliction: they heal or hurt every second while they last.
bool is_periodic(status_kind kind);

// Tries the kinds 0 to 14 by exact name; on a match stores the kind and answers true,
// else leaves out alone and answers false.
bool parse_status_kind(const std::string& text, status_kind& out);

} // namespace vessarine
