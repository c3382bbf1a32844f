// Level validation: what would make a level misbehave in the game, as a list of
// plain-language problems. Nothing is refused or repaired here; entering a level
// prints each problem as a red console line and goes on. Main thread only.
#pragma once

#include "game/level/level.h"

#include <set>
#include <string>
#include <vector>

namespace vessarine {

// The id checks share one record, so an id used by a prop and by a portal is a
// duplicate.
struct validation_ids {
    std::vector<std::string>& problems;
    std::set<std::string> seen; // non-empty ids met so far, across all kinds of things

    // An empty id: "<what> has no id"; one met before: "duplicate id '<id>' on <what>".
    void check(const std::string& id, const char* what);
};

// The problems of the level in a fixed order, the reader's load_problems first;
// empty when nothing is wrong. With an empty asset folder the checks that a model
// or music file exists are skipped.
std::vector<std::string> validate_level(const level& level, const std::string& asset_folder);

} // namespace vessarine
